/*
 * Turns the inputs of a batch run into a flat list of files to open and a list of error lines.
 * Each input is judged by its kind: a file goes straight into the list, while a folder is walked
 * with a collector that adds to the same result. Nothing is thrown for a bad input, so one missing
 * path does not keep the others from being searched.
 */
#include "platform/host/batch/InputFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/FolderWalk.h"
#include "platform/host/base/Files.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Compares the last four characters without regard to case. The length test comes first because
// size() - 4 would wrap round for a shorter name.
bool IsPdfName(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string extension = name.substr(name.size() - 4);
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // bytes of a UTF-8 name can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".pdf";
}

// Takes the PDF files of each folder the walk enters and names the
// folders below it to enter next.
class PdfCollector final : public lintel::common::FolderWalk::Visitor {
public:
    explicit PdfCollector(InputFiles& expanded) : expanded_(expanded) {}

    std::vector<fs::path> Listed(const fs::path& folder,
                                 const lintel::common::FolderListing& listing) override {
        // What was listed before a failure is still searched; the folder is
        // named so that nobody takes the run for complete.
        if (listing.error) {
            CannotRead(folder, listing.error);
        }
        std::vector<fs::path> subfolders;
        for (const std::string& name : listing.names) {
            const fs::path path = folder / name;
            std::error_code kindError;
            const fs::file_status kind = fs::status(path, kindError);
            // Folders are tested before the name, so one called "old.pdf" is entered and not
            // reported as an irregular file.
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
        return subfolders;
    }

    void NotEntered(const fs::path& folder, std::error_code error) override { CannotRead(folder, error); }

private:
    void CannotRead(const fs::path& folder, std::error_code error) {
        expanded_.errors.push_back(folder.string() + ": cannot be read (" + error.message() + ")");
    }

    InputFiles& expanded_;
};

}  // namespace

InputFiles ExpandInputs(const std::vector<std::string>& inputs) {
    InputFiles expanded;
    for (const std::string& input : inputs) {
        std::error_code error;
        const fs::file_status status = fs::status(input, error);
        if (fs::is_directory(status)) {
            PdfCollector collector(expanded);
            // The walk starts from an absolute path, so the paths the collector builds below it
            // are absolute too. Nothing removes duplicates: a file given by name and again through
            // its folder is listed twice.
            lintel::common::FolderWalk(collector).Walk(AbsolutePath(input));
        } else if (fs::is_regular_file(status)) {
            expanded.files.push_back(AbsolutePath(input));
        } else if (fs::exists(status)) {
            // A pipe or device would block the run or never end.
            expanded.errors.push_back(input + ": not a regular file");
        } else if (error && error != std::errc::no_such_file_or_directory &&
                   error != std::errc::not_a_directory) {
            // Reasons such as denied permission are spelled out. A path that leads through a plain
            // file, like "a.pdf/x", counts as missing.
            expanded.errors.push_back(input + ": cannot be read (" + error.message() + ")");
        } else {
            expanded.errors.push_back(input + ": no such file or folder");
        }
    }
    return expanded;
}

}  // namespace host
