// What the text file writer and reader share: the open file, its encoding,
// and a 1024-byte buffer between the text and the operating system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "plugin/base/FileHandle.h"

namespace lintel {

// Callers and stored settings use these numbers.
enum TextEncoding : std::int32_t {
    kEncodingAnsi = 0,  // 8-bit text without byte-order mark; UTF-8 on this platform
    kEncodingUtf16BigEndian = 1,
    kEncodingUtf16LittleEndian = 2,
    kEncodingUtf8 = 3,
};

bool IsKnownEncoding(std::int32_t encoding);

class CTextFileBase {
public:
    static constexpr std::size_t kBufferSize = 1024;

    virtual ~CTextFileBase() = default;
    CTextFileBase(const CTextFileBase&) = delete;
    CTextFileBase& operator=(const CTextFileBase&) = delete;

    bool IsOpen() const { return file_.IsValid(); }
    TextEncoding GetEncoding() const { return encoding_; }
    virtual void Close();

    // The byte written for a character that 8-bit text cannot hold; 0 stands
    // for U+FFFD.
    void SetReplacementCharacter(char replacement) { replacement_ = replacement; }
    char GetReplacementCharacter() const { return replacement_; }
    // Set when writing had to use the replacement since the file was opened.
    bool CharactersLost() const { return charactersLost_; }

protected:
    CTextFileBase() = default;

    // Closes the file, empties the buffer and raises CTextFileException.
    [[noreturn]] void Fail(int errorCode);
    void EmptyBuffer() { position_ = fill_ = 0; }

    CFileHandle file_;
    TextEncoding encoding_ = kEncodingAnsi;
    bool endOfFile_ = false;
    std::array<unsigned char, kBufferSize> buffer_{};
    std::size_t position_ = 0;  // the next byte to read; the number of bytes waiting to be written
    std::size_t fill_ = 0;      // bytes read into the buffer
    char replacement_ = 0;
    bool charactersLost_ = false;
};

}  // namespace lintel
