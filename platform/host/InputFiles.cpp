/*
 * Turns the paths a caller names into a flat list of files, plus a message for each path that does
 * not exist. ExpandInputs passes a named file through whatever its extension, and gives each
 * folder to a fresh FolderWalk that appends straight to the result. Within a folder the PDFs come
 * first in name order, then the contents of each subfolder.
 */
#include "platform/host/InputFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

namespace host {
namespace {

namespace fs = std::filesystem;

bool IsHidden(const std::string& name) {
    return name.starts_with(".");
}

bool IsPdfName(const std::string& name) {
    if (name.size() < 4) {
        // Without this check size() - 4 would wrap around for a short name and substr would throw.
        return false;
    }
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".pdf";
}

class FolderWalk {
public:
    explicit FolderWalk(std::vector<std::string>& files) : files_(files) {}

    void Walk(const fs::path& folder) {
        struct stat status {};
        // stat follows links, so a link back to a folder already walked gives the same device and
        // inode pair and the recursion ends there. A folder that cannot be read by stat adds
        // nothing.
        if (::stat(folder.c_str(), &status) != 0 || !visited_.insert({status.st_dev, status.st_ino}).second) {
            return;
        }
        std::vector<std::string> names;
        std::error_code error;
        // An error ends the loop without throwing, and the names read so far are still used.
        for (fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && entry != end; entry.increment(error)) {
            names.push_back(entry->path().filename().string());
        }
        // Directory order is unspecified; sorting makes the result repeatable. The order is by
        // bytes, so "B.pdf" comes before "a.pdf".
        std::sort(names.begin(), names.end());
        std::vector<fs::path> subfolders;
        for (const std::string& name : names) {
            if (IsHidden(name)) {
                continue;
            }
            const fs::path path = folder / name;
            std::error_code kindError;
            if (fs::is_directory(path, kindError)) {
                subfolders.push_back(path);
            } else if (IsPdfName(name) && fs::is_regular_file(path, kindError)) {
                files_.push_back(path.string());
            }
        }
        for (const fs::path& subfolder : subfolders) {
            Walk(subfolder);
        }
    }

private:
    std::vector<std::string>& files_;
    std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace

InputFiles ExpandInputs(const std::vector<std::string>& inputs) {
    InputFiles expanded;
    for (const std::string& input : inputs) {
        std::error_code error;
        const fs::file_status status = fs::status(input, error);
        if (fs::is_directory(status)) {
            FolderWalk(expanded.files).Walk(input);
        } else if (fs::exists(status)) {
            expanded.files.push_back(input);
        } else {
            expanded.errors.push_back(input + ": no such file or folder");
        }
    }
    return expanded;
}

}  // namespace host
