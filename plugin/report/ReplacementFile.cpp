/*
 * Prepares a new file next to its target and swaps it in at the end. Create refuses unsuitable
 * targets, has common::ReplacingFile make the temporary, and copies in the bytes to keep before
 * the caller gets the object; Commit then does the move. System errors raised by ReplacingFile
 * stop here: Create turns them into an empty optional, Commit into an error number.
 */
#include "plugin/report/ReplacementFile.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "plugin/base/FileHandle.h"

namespace fs = std::filesystem;

namespace lintel {
namespace {

// The error number a failure carries, also left in errno for callers that
// read it there.
int ErrorOf(const std::system_error& failure) {
    errno = failure.code().value();
    return errno;
}

// Copies exactly count bytes or gives false: a source that ends early fails too, as a read that
// gets nothing would otherwise loop for ever.
bool CopyLeadingBytes(const fs::path& source, std::uintmax_t count, common::ReplacingFile& into) {
    CFileHandle from = CFileHandle::Open(source, O_RDONLY);
    if (!from.IsValid()) {
        return false;
    }
    std::array<unsigned char, 65536> buffer{};
    while (count > 0) {
        std::size_t got = 0;
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(count, buffer.size()));
        if (from.Read(buffer.data(), wanted, got) != 0 || got == 0) {
            return false;
        }
        // Only the bytes got are written and counted, since a read may give fewer than wanted.
        // With full reads, 150000 bytes go as 65536, 65536 and 18928.
        into.Write(std::string_view(reinterpret_cast<const char*>(buffer.data()), got));
        count -= got;
    }
    return true;
}

}  // namespace

std::optional<CReplacementFile> CReplacementFile::Create(const fs::path& target, std::uintmax_t keptBytes) {
    // A missing target is no error here, whatever status says.
    std::error_code ignored;
    // Links are followed, so a link to a folder is refused like the folder itself.
    const fs::file_status status = fs::status(target, ignored);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return std::nullopt;
    }
    try {
        common::ReplacingFile file = common::ReplacingFile::Beside(common::FileBehindLink(target));
        if (keptBytes > 0 && !CopyLeadingBytes(file.Target(), keptBytes, file)) {
            return std::nullopt;
        }
        return CReplacementFile(std::move(file));
    } catch (const std::system_error& failure) {
        ErrorOf(failure);
        return std::nullopt;
    }
}

int CReplacementFile::Commit() {
    try {
        file_.Commit();
        return 0;
    } catch (const std::system_error& failure) {
        return ErrorOf(failure);
    }
}

}  // namespace lintel
