// Reads a text file line by line as UTF-16, telling its encoding from the
// byte-order mark: FF FE is UTF-16 little-endian, FE FF big-endian, EF BB BF
// UTF-8, and anything else 8-bit text from the first byte.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "plugin/base/TextFileBase.h"

namespace lintel {

class CTextFileRead : public CTextFileBase {
public:
    CTextFileRead() = default;

    // Closes any open file first. False when the file is missing or cannot
    // be read (a folder, for example). Raises CTextFileException when the
    // file opens but reading its first bytes fails.
    bool Open(const std::filesystem::path& fileName);

    // The next line without its line end; false once the end of the file was
    // reached by an earlier call. CR, LF and CR LF each end a line, so LF CR
    // holds an empty line, an empty file gives one empty line, and a line end
    // at the very end gives one more empty line. Lines have no length limit.
    // Raises CTextFileException (with the file closed) when reading fails.
    bool ReadLine(std::u16string& line);

    // Back to the first line, just after the byte-order mark.
    void Rewind();

    // 0, 2 or 3.
    std::size_t MarkLength() const { return markLength_; }

private:
    void DetectEncoding();
    bool FillAtLeast(std::size_t count);
    std::optional<unsigned char> NextByte();
    // A byte of 8-bit and UTF-8 text, a code unit of UTF-16; none at the end.
    std::optional<char16_t> NextUnit();
    // Appends the bytes up to the next CR or LF; gives that line end, or
    // none at the end of the file.
    std::optional<char16_t> TakeBytesToLineEnd(std::string& bytes);
    bool IsUtf16() const;

    std::optional<char16_t> pending_;  // the line end that stopped the last line
    bool firstLine_ = true;
    std::size_t markLength_ = 0;
};

}  // namespace lintel
