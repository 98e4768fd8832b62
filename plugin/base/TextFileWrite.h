// Writes UTF-16 text to a file in one of the four encodings, starting a new
// file with the encoding's byte-order mark.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "plugin/base/TextFileBase.h"
#include "plugin/base/Utf8Codec.h"

namespace lintel {

class CTextFileWrite : public CTextFileBase {
public:
    // Nothing open; Open comes later.
    CTextFileWrite() = default;
    // Opens at once; IsOpen tells whether that worked.
    CTextFileWrite(const std::filesystem::path& fileName, TextEncoding encoding, bool append = false);
    // Closes without raising: a failure to write out the rest is lost here,
    // so a caller who must know closes first.
    ~CTextFileWrite() override;

    // Closes any open file first. Without append the file is created or
    // emptied and gets the byte-order mark; with append it is created when
    // missing, written at its end, and gets the mark only when it is empty,
    // whatever it already holds. False, with nothing open, when the file
    // cannot be opened or the encoding is unknown.
    bool Open(const std::filesystem::path& fileName, TextEncoding encoding, bool append);

    // No line end is added. Nothing happens while no file is open. Raises
    // CTextFileException when the full buffer cannot be written out.
    void WriteString(std::u16string_view text);
    // The text followed by CR LF.
    void WriteLine(std::u16string_view text);

    // Writes out the buffer and closes; raises CTextFileException (with the
    // file closed) when that fails.
    void Close() override;

private:
    void WriteMark();
    void PutBytes(std::string_view bytes);
    void PutByte(unsigned char byte);
    void FlushBuffer();
    std::string_view Replacement() const;

    CUtf8Encoder encoder_;
    // The UTF-8 of the text being written, its buffer kept from string to string.
    std::string encoded_;
};

}  // namespace lintel
