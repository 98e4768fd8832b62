/*
 * Each operation checks that the handle holds a descriptor, then turns the system's -1 and errno
 * into a returned number. Transfers and seeks share the kernel's file position, so a read or write
 * carries on where the last one stopped unless a seek comes between. Ownership moves with the
 * handle, and -1 marks one that owns nothing, which makes closing it again harmless.
 */
#include "plugin/base/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace lintel {

CFileHandle::~CFileHandle() {
    Close();
}

CFileHandle::CFileHandle(CFileHandle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

CFileHandle& CFileHandle::operator=(CFileHandle&& other) noexcept {
    // Without this test a self-move would close the descriptor and then take back the -1 that
    // Close left.
    if (this != &other) {
        // The error number of this close is dropped, as in the destructor; a caller who needs it
        // calls Close first.
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

CFileHandle CFileHandle::Open(const std::filesystem::path& path, int flags, mode_t mode) {
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return CFileHandle(descriptor);
}

bool CFileHandle::IsDirectory() const {
    struct stat status {};
    return IsValid() && ::fstat(descriptor_, &status) == 0 && S_ISDIR(status.st_mode);
}

off_t CFileHandle::Size() const {
    struct stat status {};
    // Only a regular file's st_size is taken as its length, so a directory or pipe gives 0 as
    // well.
    if (!IsValid() || ::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        return 0;
    }
    return status.st_size;
}

int CFileHandle::WriteAll(const unsigned char* bytes, std::size_t count) {
    if (!IsValid()) {
        return EBADF;
    }
    while (count > 0) {
        // One write may take only part: of 10 bytes it may accept 4, and the next round sends the
        // other 6. After an error the part already written stays in the file.
        const ssize_t written = ::write(descriptor_, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

int CFileHandle::Read(unsigned char* into, std::size_t capacity, std::size_t& count) {
    count = 0;
    if (!IsValid()) {
        return EBADF;
    }
    ssize_t got = -1;
    do {
        // A count below capacity is no error and does not by itself mean the end of the file.
        got = ::read(descriptor_, into, capacity);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return errno;
    }
    count = static_cast<std::size_t>(got);
    return 0;
}

int CFileHandle::SeekTo(off_t offset) {
    if (!IsValid()) {
        return EBADF;
    }
    return ::lseek(descriptor_, offset, SEEK_SET) < 0 ? errno : 0;
}

int CFileHandle::SeekToEnd() {
    if (!IsValid()) {
        return EBADF;
    }
    return ::lseek(descriptor_, 0, SEEK_END) < 0 ? errno : 0;
}

int CFileHandle::Truncate(off_t length) {
    if (!IsValid()) {
        return EBADF;
    }
    int result = 0;
    do {
        result = ::ftruncate(descriptor_, length);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int CFileHandle::Close() {
    if (!IsValid()) {
        return 0;
    }
    // The descriptor is released even when close reports an error, so it is
    // never closed twice.
    const int result = ::close(std::exchange(descriptor_, -1));
    // An interrupted close counts as done; a retry could hit a descriptor that another thread has
    // just been given under the same number.
    return result == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace lintel
