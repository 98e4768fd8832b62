// A walk down a tree of folders, shared by the host's batch inputs and the
// plug-in's folder scan so that both find the same files in the same order.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace lintel::common {

// Whether name a comes before name b in natural order: runs of digits
// compare by their value (doc2.pdf before doc10.pdf), everything else byte
// by byte; names equal so far (doc02, doc2) fall back to byte order, so the
// order is total and a run repeatable.
[[nodiscard]] bool NaturalLess(std::string_view a, std::string_view b);

// One folder's entries by name, in natural order, so that a run is
// repeatable whatever order the file system keeps them in. Names beginning
// with "." are left out: they are hidden by convention.
struct FolderListing {
    std::vector<std::string> names;
    // Set when the listing stopped early; names then holds what was listed
    // before the failure.
    std::error_code error;
};

[[nodiscard]] FolderListing ListFolder(const std::filesystem::path& folder);

// Depth first: a folder is listed and handed to the visitor before any
// folder below it is entered, and the folders the visitor names are entered
// in its order, each with everything below it before the next. A folder is
// entered once per walk, however many symbolic links lead back to it.
class FolderWalk {
public:
    class Visitor {
    public:
        // The entries of a folder just entered; gives the folders below it
        // to enter, in order.
        virtual std::vector<std::filesystem::path> Listed(const std::filesystem::path& folder,
                                                          const FolderListing& listing) = 0;
        // The folder could not be examined, so it is not entered.
        virtual void NotEntered(const std::filesystem::path& folder, std::error_code error) = 0;

    protected:
        Visitor() = default;
        ~Visitor() = default;
        Visitor(const Visitor&) = default;
        Visitor& operator=(const Visitor&) = default;
    };

    explicit FolderWalk(Visitor& visitor) : visitor_(visitor) {}

    void Walk(const std::filesystem::path& top);

private:
    Visitor& visitor_;
    // Device and inode of every folder entered.
    std::set<std::pair<dev_t, ino_t>> entered_;
};

}  // namespace lintel::common
