/*
 * Encodes UTF-16 text and collects the bytes in the shared buffer, which is written out when it is
 * full and more arrives, and again at Close. UTF-16 files get each unit split into two bytes,
 * unchanged; 8-bit and UTF-8 text passes through encoder_, which reports the characters it had to
 * replace. Open resets the encoder and Close finishes it, so the last bytes reach the file only
 * then. After a write error the file is closed and further writes do nothing.
 */
#include "plugin/base/TextFileWrite.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "plugin/base/TextFileException.h"

namespace lintel {

CTextFileWrite::CTextFileWrite(const std::filesystem::path& fileName, TextEncoding encoding, bool append) {
    Open(fileName, encoding, append);
}

CTextFileWrite::~CTextFileWrite() {
    // The base destructor does not write out the buffer, so it must happen here. After a failed
    // write the file is already closed and Close returns at once.
    try {
        Close();
    } catch (const CTextFileException&) {
        // A destructor has no one to tell.
    }
}

bool CTextFileWrite::Open(const std::filesystem::path& fileName, TextEncoding encoding, bool append) {
    Close();
    if (!IsKnownEncoding(encoding)) {
        return false;
    }
    const int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    CFileHandle file = CFileHandle::Open(fileName, flags);
    if (!file.IsValid()) {
        return false;
    }
    // The size matters only when appending, since O_TRUNC has already emptied the file otherwise.
    const bool empty = !append || file.Size() == 0;
    file_ = std::move(file);
    encoding_ = encoding;
    charactersLost_ = false;
    encoder_.Reset();
    EmptyBuffer();
    if (empty) {
        WriteMark();
    }
    return true;
}

void CTextFileWrite::WriteMark() {
    switch (encoding_) {
        case kEncodingUtf16BigEndian:
            PutBytes("\xFE\xFF");
            break;
        case kEncodingUtf16LittleEndian:
            PutBytes("\xFF\xFE");
            break;
        case kEncodingUtf8:
            PutBytes("\xEF\xBB\xBF");
            break;
        case kEncodingAnsi:
            break;
    }
}

void CTextFileWrite::WriteString(std::u16string_view text) {
    if (!IsOpen()) {
        return;
    }
    switch (encoding_) {
        case kEncodingUtf16BigEndian:
            for (const char16_t unit : text) {
                PutByte(static_cast<unsigned char>(unit >> 8));
                PutByte(static_cast<unsigned char>(unit & 0xFF));
            }
            break;
        case kEncodingUtf16LittleEndian:
            for (const char16_t unit : text) {
                PutByte(static_cast<unsigned char>(unit & 0xFF));
                PutByte(static_cast<unsigned char>(unit >> 8));
            }
            break;
        case kEncodingAnsi:
        case kEncodingUtf8: {
            encoded_.clear();
            if (encoder_.Encode(text, encoded_, Replacement()) > 0) {
                charactersLost_ = true;
            }
            PutBytes(encoded_);
            break;
        }
    }
}

void CTextFileWrite::WriteLine(std::u16string_view text) {
    WriteString(text);
    WriteString(u"\r\n");
}

void CTextFileWrite::Close() {
    if (!IsOpen()) {
        return;
    }
    // Finishing the encoder can still yield bytes, so they have to enter the buffer before the
    // final flush.
    std::string tail;
    if (encoder_.Finish(tail, Replacement()) > 0) {
        charactersLost_ = true;
    }
    PutBytes(tail);
    FlushBuffer();
    if (const int error = file_.Close(); error != 0) {
        Fail(error);
    }
    CTextFileBase::Close();
}

// The chosen byte serves 8-bit text only; in a file marked as UTF-8, a lone byte above 7F would
// not be valid.
std::string_view CTextFileWrite::Replacement() const {
    if (encoding_ == kEncodingAnsi && replacement_ != 0) {
        return std::string_view(&replacement_, 1);
    }
    return kUtf8Replacement;
}

// With 1000 bytes waiting and 50 to add, 24 fill the buffer, it is flushed, and the other 26 start
// it afresh. A buffer filled exactly waits for the next byte or Close.
void CTextFileWrite::PutBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        if (position_ == buffer_.size()) {
            FlushBuffer();
        }
        const std::size_t count = std::min(bytes.size(), buffer_.size() - position_);
        std::memcpy(buffer_.data() + position_, bytes.data(), count);
        position_ += count;
        bytes.remove_prefix(count);
    }
}

void CTextFileWrite::PutByte(unsigned char byte) {
    if (position_ == buffer_.size()) {
        FlushBuffer();
    }
    buffer_[position_++] = byte;
}

void CTextFileWrite::FlushBuffer() {
    if (position_ == 0) {
        return;
    }
    if (const int error = file_.WriteAll(buffer_.data(), position_); error != 0) {
        Fail(error);
    }
    position_ = 0;
}

}  // namespace lintel
