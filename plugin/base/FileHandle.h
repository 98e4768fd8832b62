// Owns one open file descriptor and does the system calls on it, retrying
// those a signal interrupted. Every operation that can fail gives the error
// number, 0 for success, so that the text files decide how a failure is
// reported.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>

namespace lintel {

class CFileHandle {
public:
    CFileHandle() = default;
    ~CFileHandle();
    CFileHandle(CFileHandle&& other) noexcept;
    CFileHandle& operator=(CFileHandle&& other) noexcept;
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    // An invalid handle when the file cannot be opened.
    static CFileHandle Open(const std::filesystem::path& path, int flags, mode_t mode = 0666);

    bool IsValid() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    bool IsDirectory() const;
    // The file's size in bytes, 0 when it cannot be told (a device, for example).
    off_t Size() const;

    int WriteAll(const unsigned char* bytes, std::size_t count);
    // count is 0 at the end of the file.
    int Read(unsigned char* into, std::size_t capacity, std::size_t& count);
    int SeekTo(off_t offset);
    int SeekToEnd();
    // Cuts the file to length bytes.
    int Truncate(off_t length);
    // Invalid afterwards whatever the result.
    int Close();

private:
    explicit CFileHandle(int descriptor) : descriptor_(descriptor) {}

    int descriptor_ = -1;
};

}  // namespace lintel
