#include "platform/host/batch/InputFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "platform/host/base/Files.h"

namespace host {
namespace {

namespace fs = std::filesystem;

bool IsHidden(const std::string& name) {
    return name.starts_with(".");
}

bool IsPdfName(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".pdf";
}

std::string Reason(int number) {
    return std::generic_category().message(number);
}

class FolderWalk {
public:
    explicit FolderWalk(InputFiles& expanded) : expanded_(expanded) {}

    void Walk(const fs::path& folder) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0) {
            expanded_.errors.push_back(folder.string() + ": cannot be read (" + Reason(errno) + ")");
            return;
        }
        if (!visited_.insert({status.st_dev, status.st_ino}).second) {
            return;
        }
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            names.push_back(entry->path().filename().string());
        }
        // What was listed before a failure is still searched; the folder is
        // named so that nobody takes the run for complete.
        if (error) {
            expanded_.errors.push_back(folder.string() + ": cannot be read (" + error.message() + ")");
        }
        std::sort(names.begin(), names.end());
        std::vector<fs::path> subfolders;
        for (const std::string& name : names) {
            if (IsHidden(name)) {
                continue;
            }
            const fs::path path = folder / name;
            std::error_code kindError;
            const fs::file_status kind = fs::status(path, kindError);
            if (fs::is_directory(kind)) {
                subfolders.push_back(path);
            } else if (!IsPdfName(name)) {
                continue;
            } else if (fs::is_regular_file(kind)) {
                expanded_.files.push_back(path.string());
            } else if (fs::exists(kind)) {
                expanded_.errors.push_back(path.string() + ": not a regular file");
            }
        }
        for (const fs::path& subfolder : subfolders) {
            Walk(subfolder);
        }
    }

private:
    InputFiles& expanded_;
    std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace

InputFiles ExpandInputs(const std::vector<std::string>& inputs) {
    InputFiles expanded;
    for (const std::string& input : inputs) {
        std::error_code error;
        const fs::file_status status = fs::status(input, error);
        if (fs::is_directory(status)) {
            FolderWalk(expanded).Walk(AbsolutePath(input));
        } else if (fs::is_regular_file(status)) {
            expanded.files.push_back(AbsolutePath(input));
        } else if (fs::exists(status)) {
            // A pipe or device would block the run or never end.
            expanded.errors.push_back(input + ": not a regular file");
        } else if (error && error != std::errc::no_such_file_or_directory &&
                   error != std::errc::not_a_directory) {
            expanded.errors.push_back(input + ": cannot be read (" + error.message() + ")");
        } else {
            expanded.errors.push_back(input + ": no such file or folder");
        }
    }
    return expanded;
}

}  // namespace host
