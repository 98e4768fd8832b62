/*
 * Lists folders in natural order and walks a tree of them without recursion. Walk takes a folder
 * from its stack, checks by device and inode that it is new, lists it with ListFolder and hands
 * the listing to the visitor, whose answer decides which folders go on the stack next. Sorting
 * rests on NaturalLess.
 */
#include "common/FolderWalk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace lintel::common {

namespace fs = std::filesystem;

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of text from start on, leading zeros left out (one kept).
std::string_view NumberAt(std::string_view text, std::size_t start, std::size_t& end) {
    end = start;
    while (end < text.size() && IsDigit(text[end])) {
        ++end;
    }
    // Stops one short of the end, so "007" gives "7" and "000" gives "0".
    std::size_t first = start;
    while (first + 1 < end && text[first] == '0') {
        ++first;
    }
    return text.substr(first, end - first);
}

// Negative, zero or positive as a sorts before, with or after b, numbers by value.
int NaturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t aEnd = 0;
            std::size_t bEnd = 0;
            const std::string_view aNumber = NumberAt(a, i, aEnd);
            const std::string_view bNumber = NumberAt(b, j, bEnd);
            // With leading zeros gone the longer number is the larger, so numbers of any length
            // compare without being converted, and cannot overflow.
            if (aNumber.size() != bNumber.size()) {
                return aNumber.size() < bNumber.size() ? -1 : 1;
            }
            if (const int order = aNumber.compare(bNumber); order != 0) {
                return order;
            }
            i = aEnd;
            j = bEnd;
            continue;
        }
        if (a[i] != b[j]) {
            // Compared unsigned so that bytes above 127, as in UTF-8 names, sort after ASCII even
            // where char is signed.
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // The name that ran out first sorts first: "doc" against "doc1" gives 0 - 1 = -1.
    return (i < a.size() ? 1 : 0) - (j < b.size() ? 1 : 0);
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    const int order = NaturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

FolderListing ListFolder(const fs::path& folder) {
    FolderListing listing;
    // A folder that cannot be opened sets the error at once, and the loop ends with no names.
    for (fs::directory_iterator entry(folder, listing.error), end; !listing.error && entry != end;
         entry.increment(listing.error)) {
        std::string name = entry->path().filename().string();
        if (!name.starts_with(".")) {
            listing.names.push_back(std::move(name));
        }
    }
    std::sort(listing.names.begin(), listing.names.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    return listing;
}

// The set of entered folders belongs to the object and is not cleared here, so a second call
// passes over folders the first one entered.
void FolderWalk::Walk(const fs::path& top) {
    // Folders still to enter, the next one last; a stack rather than
    // recursion, so that a deep tree cannot exhaust the call stack.
    std::vector<fs::path> pending{top};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        struct stat status {};
        // stat follows symbolic links, so a link and its folder give the same device and inode.
        if (::stat(folder.c_str(), &status) != 0) {
            visitor_.NotEntered(folder, std::error_code(errno, std::generic_category()));
            continue;
        }
        if (!entered_.insert({status.st_dev, status.st_ino}).second) {
            continue;
        }
        std::vector<fs::path> below = visitor_.Listed(folder, ListFolder(folder));
        // Pushed in reverse: for a, b the stack gets b, then a, so a and all below it come before
        // b.
        pending.insert(pending.end(), std::make_move_iterator(below.rbegin()),
                       std::make_move_iterator(below.rend()));
    }
}

}  // namespace lintel::common
