#include "plugin/report/ReplacementFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "plugin/base/FileHandle.h"

namespace fs = std::filesystem;

namespace lintel {
namespace {

// A hidden name beside target that no other file holds: created exclusively,
// so two writers never share one, with the usual permissions of a new file.
std::optional<std::pair<fs::path, CFileHandle>> CreateBeside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string stem(1, '.');
    stem += target.filename().string() + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = target.parent_path() / (stem + std::to_string(counter++) + ".tmp");
        CFileHandle file = CFileHandle::Open(candidate, O_WRONLY | O_CREAT | O_EXCL);
        if (file.IsValid()) {
            return std::make_pair(std::move(candidate), std::move(file));
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool CopyLeadingBytes(const fs::path& source, std::uintmax_t count, CFileHandle& into) {
    CFileHandle from = CFileHandle::Open(source, O_RDONLY);
    if (!from.IsValid()) {
        return false;
    }
    std::array<unsigned char, 65536> buffer{};
    while (count > 0) {
        std::size_t got = 0;
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(count, buffer.size()));
        if (from.Read(buffer.data(), wanted, got) != 0 || got == 0 ||
            into.WriteAll(buffer.data(), got) != 0) {
            return false;
        }
        count -= got;
    }
    return true;
}

}  // namespace

std::optional<CReplacementFile> CReplacementFile::Create(const fs::path& target, std::uintmax_t keptBytes) {
    // A missing target is no error here, whatever status says.
    std::error_code ignored;
    const fs::file_status status = fs::status(target, ignored);
    const bool exists = fs::exists(status);
    fs::path resolved = target;
    std::error_code error;
    if (exists) {
        if (!fs::is_regular_file(status)) {
            return std::nullopt;
        }
        resolved = fs::canonical(target, error);
        if (error) {
            return std::nullopt;
        }
    }
    auto created = CreateBeside(resolved);
    if (!created) {
        return std::nullopt;
    }
    CReplacementFile replacement(std::move(created->first), std::move(resolved));
    CFileHandle& file = created->second;
    if (exists) {
        fs::permissions(replacement.path_, status.permissions(), error);
    }
    if (error || (keptBytes > 0 && !CopyLeadingBytes(replacement.target_, keptBytes, file)) ||
        file.Close() != 0) {
        return std::nullopt;
    }
    return replacement;
}

CReplacementFile::~CReplacementFile() {
    Remove();
}

CReplacementFile::CReplacementFile(CReplacementFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), target_(std::exchange(other.target_, {})) {}

CReplacementFile& CReplacementFile::operator=(CReplacementFile&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
        target_ = std::exchange(other.target_, {});
    }
    return *this;
}

int CReplacementFile::Commit() {
    if (path_.empty()) {
        return EBADF;
    }
    const int result = std::rename(path_.c_str(), target_.c_str()) == 0 ? 0 : errno;
    if (result == 0) {
        path_.clear();
    } else {
        Remove();
    }
    return result;
}

void CReplacementFile::Remove() noexcept {
    if (!path_.empty()) {
        std::error_code ignored;
        fs::remove(path_, ignored);
        path_.clear();
    }
}

}  // namespace lintel
