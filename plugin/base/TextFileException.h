// The error a text file could not be read or written with, as the operating
// system reported it.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace lintel {

class CTextFileException : public std::runtime_error {
public:
    explicit CTextFileException(std::int32_t errorCode);

    // The operating system's error number (errno).
    std::int32_t ErrorCode() const noexcept { return errorCode_; }

private:
    std::int32_t errorCode_;
};

}  // namespace lintel
