/*
 * Turns the bytes of an open file into UTF-16 lines. Open reads the first bytes to settle the
 * encoding, and ReadLine then draws on the same buffer, refilled once position_ reaches fill_.
 * UTF-16 text is built unit by unit, while other text is gathered in runs of bytes and decoded a
 * line at a time. The line end that stops a line waits in pending_ for the next call. A read or
 * seek error closes the file and raises.
 */
#include "plugin/base/TextFileRead.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "plugin/base/Utf8Codec.h"

namespace lintel {
namespace {

constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kLineFeed = u'\n';

bool IsLineEnd(char16_t unit) {
    return unit == kCarriageReturn || unit == kLineFeed;
}

}  // namespace

bool CTextFileRead::Open(const std::filesystem::path& fileName) {
    Close();
    CFileHandle file = CFileHandle::Open(fileName, O_RDONLY);
    // Opening a folder for reading can succeed, so it has to be turned away here, before the
    // handle is taken over.
    if (!file.IsValid() || file.IsDirectory()) {
        return false;
    }
    file_ = std::move(file);
    DetectEncoding();
    return true;
}

void CTextFileRead::DetectEncoding() {
    EmptyBuffer();
    // The result is ignored because a file may be shorter than three bytes; starts checks fill_
    // before it compares.
    FillAtLeast(3);
    const auto starts = [this](const char* mark, std::size_t length) {
        return fill_ >= length && std::memcmp(buffer_.data(), mark, length) == 0;
    };
    if (starts("\xFF\xFE", 2)) {
        encoding_ = kEncodingUtf16LittleEndian, markLength_ = 2;
    } else if (starts("\xFE\xFF", 2)) {
        encoding_ = kEncodingUtf16BigEndian, markLength_ = 2;
    } else if (starts("\xEF\xBB\xBF", 3)) {
        encoding_ = kEncodingUtf8, markLength_ = 3;
    } else {
        encoding_ = kEncodingAnsi, markLength_ = 0;
    }
    position_ = markLength_;
    endOfFile_ = false;
    pending_.reset();
    firstLine_ = true;
}

void CTextFileRead::Rewind() {
    if (!IsOpen()) {
        return;
    }
    if (const int error = file_.SeekTo(static_cast<off_t>(markLength_)); error != 0) {
        Fail(error);
    }
    EmptyBuffer();
    endOfFile_ = false;
    pending_.reset();
    firstLine_ = true;
}

// Adds after the bytes already held and repeats, since one read may give fewer than asked. Callers
// empty the buffer first; with no room left, a read would give nothing and look like the end of
// the file.
bool CTextFileRead::FillAtLeast(std::size_t count) {
    while (fill_ < count) {
        std::size_t got = 0;
        if (const int error = file_.Read(buffer_.data() + fill_, buffer_.size() - fill_, got); error != 0) {
            Fail(error);
        }
        if (got == 0) {
            return false;
        }
        fill_ += got;
    }
    return true;
}

std::optional<unsigned char> CTextFileRead::NextByte() {
    if (position_ == fill_) {
        EmptyBuffer();
        if (!FillAtLeast(1)) {
            endOfFile_ = true;
            return std::nullopt;
        }
    }
    return buffer_[position_++];
}

bool CTextFileRead::IsUtf16() const {
    return encoding_ == kEncodingUtf16BigEndian || encoding_ == kEncodingUtf16LittleEndian;
}

std::optional<char16_t> CTextFileRead::NextUnit() {
    const std::optional<unsigned char> first = NextByte();
    if (!first) {
        return std::nullopt;
    }
    if (!IsUtf16()) {
        return *first;
    }
    // A last odd byte is no character and ends the file.
    const std::optional<unsigned char> second = NextByte();
    if (!second) {
        return std::nullopt;
    }
    // Bytes 41 00 in a little-endian file give high 00 and low 41, so the unit is 0x0041.
    const unsigned high = encoding_ == kEncodingUtf16BigEndian ? *first : *second;
    const unsigned low = encoding_ == kEncodingUtf16BigEndian ? *second : *first;
    return static_cast<char16_t>((high << 8) | low);
}

std::optional<char16_t> CTextFileRead::TakeBytesToLineEnd(std::string& bytes) {
    for (;;) {
        const auto* const begin = buffer_.data() + position_;
        const auto* const end = buffer_.data() + fill_;
        const auto* const stop = std::find_if(begin, end, [](unsigned char byte) { return IsLineEnd(byte); });
        bytes.append(begin, stop);
        position_ = static_cast<std::size_t>(stop - buffer_.data());
        if (stop != end) {
            return NextByte();
        }
        EmptyBuffer();
        if (!FillAtLeast(1)) {
            endOfFile_ = true;
            return std::nullopt;
        }
    }
}

bool CTextFileRead::ReadLine(std::u16string& line) {
    line.clear();
    if (!IsOpen() || endOfFile_) {
        return false;
    }
    std::optional<char16_t> unit = pending_ ? pending_ : NextUnit();
    pending_.reset();
    // For a, CR, LF, b the first call returns "a" and keeps the CR; the second drops CR and LF
    // here and returns "b". The first line skips this step, or a file beginning with a line end
    // would lose its empty first line.
    if (!firstLine_) {
        // The line end that stopped the previous line: CR, LF or CR LF.
        if (unit == kCarriageReturn) {
            unit = NextUnit();
        }
        if (unit == kLineFeed) {
            unit = NextUnit();
        }
    }
    firstLine_ = false;
    if (IsUtf16()) {
        for (; unit && !IsLineEnd(*unit); unit = NextUnit()) {
            line.push_back(*unit);
        }
    } else {
        // No byte of a multi-byte UTF-8 character is a CR or LF, so lines are
        // split before they are decoded.
        std::string bytes;
        if (unit && !IsLineEnd(*unit)) {
            bytes.push_back(static_cast<char>(*unit));
            unit = TakeBytesToLineEnd(bytes);
        }
        line = DecodeUtf8(bytes);
    }
    // Without a value the end was reached and endOfFile_ is set, so the next call returns false.
    pending_ = unit;
    return true;
}

}  // namespace lintel
