/*
 * Turns a cabinet into indented JSON and back, and loads the text of such a file. The writer walks
 * the cabinet recursively and appends to one string. The reader makes one pass: position_ is the
 * cursor its methods share, and open_ is the stack of objects and arrays not yet closed. Each
 * finished value goes through Deliver to the innermost container, and a parse error travels as
 * Malformed until Read turns it into a Failure with its position. A fraction or exponent marks a
 * double on both sides, so integers and doubles stay apart.
 */
#include "platform/host/cabinet/CabinetJson.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/host/base/TextEncoding.h"

namespace host {
namespace {

// ---- Writing ----

class JsonWriter {
public:
    // For one use per writer: the text is moved out of out_ at the end.
    std::string Write(const Cabinet& cabinet) {
        WriteObject(cabinet, 0);
        out_ += '\n';
        return std::move(out_);
    }

private:
    void WriteObject(const Cabinet& cabinet, int depth) {
        out_ += '{';
        bool empty = true;
        for (const Cabinet::Entry& entry : cabinet.entries()) {
            // Pointer values are skipped before the separator is written and before empty changes,
            // so a cabinet that holds nothing else comes out as {} without a stray comma.
            if (std::holds_alternative<PointerValue>(entry.value)) {
                continue;
            }
            out_ += empty ? "\n" : ",\n";
            empty = false;
            Indent(depth + 1);
            WriteString(entry.key);
            out_ += ": ";
            WriteValue(entry.value, depth + 1);
        }
        if (!empty) {
            out_ += '\n';
            Indent(depth);
        }
        out_ += '}';
    }

    void WriteValue(const Cabinet::Value& value, int depth) {
        std::visit(
            [&](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                // PointerValue has no branch here, since WriteObject skips those entries before it
                // calls this.
                if constexpr (std::is_same_v<T, bool>) {
                    out_ += item ? "true" : "false";
                } else if constexpr (std::is_same_v<T, std::int32_t>) {
                    out_ += std::to_string(item);
                } else if constexpr (std::is_same_v<T, double>) {
                    WriteDouble(item);
                } else if constexpr (std::is_same_v<T, std::u16string>) {
                    WriteString(Utf16ToUtf8(item));
                } else if constexpr (std::is_same_v<T, std::unique_ptr<Cabinet>>) {
                    WriteObject(*item, depth);
                }
            },
            value);
    }

    void WriteDouble(double value) {
        if (!std::isfinite(value)) {
            // JSON has no infinity or NaN. The reader treats null as no value, so such a key is
            // missing after a round trip.
            out_ += "null";
            return;
        }
        char buffer[64];
        // Without a format argument to_chars gives the shortest text that reads back as the same
        // double, which fits easily in the buffer.
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        out_ += text;
        // The fraction is what tells a reader this is a double and not an integer.
        if (text.find_first_of(".e") == std::string_view::npos) {
            // For example 3.0 arrives as "3" and leaves as "3.0", while "1e+30" already has its e
            // and stays as it is.
            out_ += ".0";
        }
    }

    void WriteString(std::string_view text) {
        out_ += '"';
        std::size_t position = 0;
        while (position < text.size()) {
            const auto byte = static_cast<unsigned char>(text[position]);
            if (byte >= 0x80) {
                const std::size_t start = position;
                // DecodeUtf8 advances position past what it read, so start is kept for the bytes
                // to be looked at again.
                const char32_t character = DecodeUtf8(text, position);
                if (character != kReplacementCharacter ||
                    text.substr(start, position - start) == "\xEF\xBF\xBD") {
                    AppendUtf8(out_, character);
                    continue;
                }
                // Bytes that are no UTF-8 go as the escapes of the surrogates
                // that stand for them, so the file stays UTF-8 and reads back.
                for (std::size_t index = start; index < position; ++index) {
                    // Byte 0x80 gives kEscapedByteFirst itself and byte 0xFF gives
                    // kEscapedByteFirst + 0x7F. ReadUnicodeEscape lets these units through when
                    // the text is read back.
                    WriteUnitEscape(kEscapedByteFirst + static_cast<unsigned char>(text[index]) - 0x80);
                }
                continue;
            }
            ++position;
            WriteAsciiCharacter(static_cast<char>(byte));
        }
        out_ += '"';
    }

    void WriteUnitEscape(char32_t unit) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += "\\u";
        // Takes the unit four bits at a time from the top, so 0xDC80 gives the digits d, c, 8 and
        // 0.
        for (int shift = 12; shift >= 0; shift -= 4) {
            out_ += kHex[(unit >> shift) & 0x0F];
        }
    }

    void WriteAsciiCharacter(char character) {
        switch (character) {
            case '"':
                out_ += "\\\"";
                return;
            case '\\':
                out_ += "\\\\";
                return;
            case '\n':
                out_ += "\\n";
                return;
            case '\t':
                out_ += "\\t";
                return;
            case '\r':
                out_ += "\\r";
                return;
            case '\b':
                out_ += "\\b";
                return;
            case '\f':
                out_ += "\\f";
                return;
            default:
                break;
        }
        if (static_cast<unsigned char>(character) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out_ += "\\u00";
            out_ += kHex[(character >> 4) & 0x0F];
            out_ += kHex[character & 0x0F];
            return;
        }
        out_ += character;
    }

    void Indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 2, ' '); }

    std::string out_;
};

// ---- Reading ----

// Thrown inside the reader only; the reader's caller gets no cabinet, and
// the person who wrote the file gets where and why.
struct Malformed {
    // Points at a string literal, so it needs no owner and stays valid while the exception
    // travels.
    const char* reason;
};

// Collects an object's members so that a later duplicate, including one
// that makes the key missing, costs constant time however many keys there are.
class ObjectBuilder {
public:
    // The last value for a key wins but keeps the place of the first. A missing value is stored
    // too, so in {"a": 1, "a": null} the null replaces the 1 and Finish leaves a out.
    void Set(std::string key, std::optional<Cabinet::Value> value) {
        if (const std::optional<std::size_t> position = index_.Find(key, members_, KeyOf)) {
            members_[*position].second = std::move(value);
            return;
        }
        members_.emplace_back(std::move(key), std::move(value));
        index_.Added(members_, KeyOf);
    }

    // Callable only on an rvalue, because it moves the values out and leaves the builder used up.
    Cabinet Finish() && {
        Cabinet cabinet;
        for (auto& [key, value] : members_) {
            if (value.has_value()) {
                cabinet.Put(key, std::move(*value));
            }
        }
        return cabinet;
    }

private:
    using Member = std::pair<std::string, std::optional<Cabinet::Value>>;
    static std::string_view KeyOf(const Member& member) { return member.first; }

    std::vector<Member> members_;
    KeyIndex index_;
};

// Keeps its open objects and arrays on a stack of its own rather than the
// call stack: hostile nesting is refused at kMaxJsonDepth without the parse
// itself having come near the end of the thread's stack.
class JsonReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit JsonReader(std::string_view text) : text_(text) {}

    Cabinet Read() {
        try {
            constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
            if (text_.starts_with(kByteOrderMark)) {
                position_ = kByteOrderMark.size();
            }
            SkipWhiteSpace();
            Expect('{', "the text does not begin with '{'");
            Cabinet cabinet = ReadOutermostObject();
            SkipWhiteSpace();
            if (position_ != text_.size()) {
                throw Malformed{"more text after the closing '}'"};
            }
            return cabinet;
        } catch (const Malformed& malformed) {
            // position_ still stands where parsing stopped, and Where reports that place. Some
            // throwing methods step it back first, so that it names the start of the trouble.
            throw Failure(Where() + ": " + malformed.reason);
        }
    }

private:
    struct Container {
        bool array = false;
        ObjectBuilder members;  // objects only; array elements are checked, then dropped
        std::string key;        // the member whose value is being read
    };

    // After the opening brace of the outermost object.
    Cabinet ReadOutermostObject() {
        // Each turn of the loop closes the innermost container, opens a new one or reads one
        // scalar. justOpened tells whether a comma is due: right after an opening bracket the
        // closing one may follow at once, but later elements need a comma before them.
        Open(false);
        bool justOpened = true;
        while (true) {
            SkipWhiteSpace();
            const char close = open_.back().array ? ']' : '}';
            // An accepted comma commits the loop to another element, so a trailing comma is
            // refused: [1,] fails in ReadScalar and {"a": 1,} fails in ReadKey.
            const bool ends = justOpened ? Accept(close) : !Accept(',');
            if (ends) {
                if (!justOpened) {
                    Expect(close, close == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
                }
                // Close pops the container, so from here on the top of the stack is its parent. An
                // empty stack means the outermost object has just ended.
                std::optional<Cabinet::Value> closed = Close();
                if (open_.empty()) {
                    // The outermost container was opened as an object, so Close returned a cabinet
                    // here and not an empty value.
                    return std::move(*std::get<std::unique_ptr<Cabinet>>(*closed));
                }
                Deliver(std::move(closed));
                justOpened = false;
                continue;
            }
            if (!open_.back().array) {
                // The key waits in its container while a nested value is read, and Deliver uses it
                // once that value has closed.
                ReadKey();
            }
            SkipWhiteSpace();
            const char next = Peek();
            if (next == '{' || next == '[') {
                ++position_;
                Open(next == '[');
                justOpened = true;
                continue;
            }
            Deliver(ReadScalar());
            justOpened = false;
        }
    }

    void Open(bool array) {
        // Tested before the push, so no more than kMaxJsonDepth containers are open at once.
        if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            throw Malformed{"objects and arrays nested too deeply"};
        }
        open_.emplace_back().array = array;
    }

    // Null for an array: arrays are no cabinet values.
    std::optional<Cabinet::Value> Close() {
        // Moved out first, because the pop destroys the element on the stack.
        Container container = std::move(open_.back());
        open_.pop_back();
        if (container.array) {
            return std::nullopt;
        }
        return std::make_unique<Cabinet>(std::move(container.members).Finish());
    }

    void ReadKey() {
        SkipWhiteSpace();
        Expect('"', "expected a key in double quotes");
        open_.back().key = ReadStringBody();
        SkipWhiteSpace();
        Expect(':', "expected ':' after the key");
    }

    void Deliver(std::optional<Cabinet::Value> value) {
        Container& container = open_.back();
        if (!container.array && container.key.find('\0') == std::string::npos) {
            container.members.Set(std::move(container.key), std::move(value));
        }
    }

    // Null for JSON values that are no cabinet values.
    std::optional<Cabinet::Value> ReadScalar() {
        const char next = Peek();
        switch (next) {
            case '"':
                ++position_;
                return Utf8ToUtf16(ReadStringBody());
            case 't':
                ExpectWord("true");
                return true;
            case 'f':
                ExpectWord("false");
                return false;
            case 'n':
                ExpectWord("null");
                return std::nullopt;
            default:
                if (next == '-' || IsDigit(next)) {
                    return ReadNumber();
                }
                throw Malformed{"expected a value"};
        }
    }

    // After the opening quote; the result is valid UTF-8.
    std::string ReadStringBody() {
        std::string out;
        while (true) {
            // Copies plain ASCII in whole runs and stops at a byte that needs a decision: a quote,
            // a backslash, a control character or the start of a non-ASCII character.
            const std::size_t runStart = position_;
            position_ = PlainRunEnd(position_);
            out.append(text_.substr(runStart, position_ - runStart));
            const char next = Peek();
            ++position_;
            if (next == '"') {
                return out;
            }
            if (next == '\\') {
                ReadEscape(out);
            } else if (static_cast<unsigned char>(next) >= 0x80) {
                // Steps back because DecodeUtf8 starts at position_ itself. Malformed bytes come
                // back as the replacement character.
                --position_;
                AppendUtf8(out, DecodeUtf8(text_, position_));
            } else {
                // Steps back so that the reported position is the control character.
                --position_;
                throw Malformed{"a control character inside a string (write it as an escape)"};
            }
        }
    }

    void ReadEscape(std::string& out) {
        const char kind = Peek();
        ++position_;
        switch (kind) {
            case '"':
            case '\\':
            case '/':
                out += kind;
                return;
            case 'b':
                out += '\b';
                return;
            case 'f':
                out += '\f';
                return;
            case 'n':
                out += '\n';
                return;
            case 'r':
                out += '\r';
                return;
            case 't':
                out += '\t';
                return;
            case 'u':
                AppendUtf8(out, ReadUnicodeEscape());
                return;
            default:
                // Goes back over the backslash and the letter, so the error names the start of the
                // escape.
                position_ -= 2;
                throw Malformed{"an unknown escape in a string"};
        }
    }

    // After "\u". A high surrogate pairs only with an immediately following
    // low-surrogate escape; anything else leaves it lone, and lone
    // surrogates are not characters.
    char32_t ReadUnicodeEscape() {
        const char32_t unit = ReadHex4();
        // These are the units WriteString uses for bytes that are no UTF-8. They are surrogates
        // themselves, so this test must come before those that replace lone surrogates.
        if (IsEscapedByte(unit)) {
            return unit;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return kReplacementCharacter;
        }
        if (unit < 0xD800 || unit > 0xDBFF) {
            return unit;
        }
        if (text_.substr(position_, 2) != "\\u") {
            return kReplacementCharacter;
        }
        const std::size_t pairStart = position_;
        position_ += 2;
        const char32_t low = ReadHex4();
        if (low < 0xDC00 || low > 0xDFFF) {
            position_ = pairStart;
            return kReplacementCharacter;
        }
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    char32_t ReadHex4() {
        constexpr const char* kReason = "expected four hexadecimal digits after \\u";
        if (text_.size() - position_ < 4) {
            throw Malformed{kReason};
        }
        std::uint32_t value = 0;
        const char* first = text_.data() + position_;
        const auto [end, error] = std::from_chars(first, first + 4, value, 16);
        // from_chars stops at the first character that is no hex digit, so 12G4 converts only 12
        // without an error. The test of end refuses it.
        if (error != std::errc() || end != first + 4) {
            throw Malformed{kReason};
        }
        position_ += 4;
        return value;
    }

    std::optional<Cabinet::Value> ReadNumber() {
        const std::size_t start = position_;
        Accept('-');
        // A leading zero stands alone. In 01 the number ends after the 0, and the 1 then fails
        // where a comma or closing bracket is expected.
        if (!Accept('0')) {
            ExpectDigits();
        }
        bool integral = true;
        if (Accept('.')) {
            integral = false;
            ExpectDigits();
        }
        if (Accept('e') || Accept('E')) {
            integral = false;
            if (!Accept('+')) {
                Accept('-');
            }
            ExpectDigits();
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + position_;
        // An integer that does not fit 32 bits falls through to the double: 2147483647 stays an
        // integer, 2147483648 becomes a double.
        if (integral) {
            std::int32_t integer = 0;
            if (std::from_chars(first, last, integer).ec == std::errc()) {
                return integer;
            }
        }
        double number = 0;
        if (std::from_chars(first, last, number).ec == std::errc()) {
            return number;
        }
        // Out of range: a number too small to tell from zero is zero; one
        // too large for a double would be lost, so it is refused.
        if (!ExponentIsNegative(first, last) && !IsZeroBeforeFraction(first, last)) {
            // Goes back to the first character of the number, so the error points at it and not
            // behind it.
            position_ = start;
            throw Malformed{"a number too large for a double"};
        }
        // 1e-400 arrives here and gives 0.0, and -1e-400 keeps its sign as -0.0, while 1e400 was
        // refused above.
        return *first == '-' ? -0.0 : 0.0;
    }

    static bool ExponentIsNegative(const char* first, const char* last) {
        const std::string_view number(first, static_cast<std::size_t>(last - first));
        // The number has passed the grammar, so an e in it can only be the exponent mark, and the
        // next character shows the sign.
        const std::size_t exponent = number.find_first_of("eE");
        return exponent != std::string_view::npos && exponent + 1 < number.size() &&
               number[exponent + 1] == '-';
    }

    // "0.000…1" without an exponent underflows in its fraction.
    static bool IsZeroBeforeFraction(const char* first, const char* last) {
        const std::string_view number(first, static_cast<std::size_t>(last - first));
        const std::size_t digits = number.starts_with('-') ? 1 : 0;
        // With an exponent, as in 0.001e400, a leading zero says nothing about the size, so such
        // numbers are left to the exponent test.
        return number.substr(digits).starts_with("0") && number.find_first_of("eE") == std::string_view::npos;
    }

    void ExpectDigits() {
        // At least one digit is required, and Peek reports the end of the text if there is none.
        // The loop then takes the rest.
        if (!IsDigit(Peek())) {
            throw Malformed{"expected a digit"};
        }
        while (position_ < text_.size() && IsDigit(text_[position_])) {
            ++position_;
        }
    }

    void SkipWhiteSpace() {
        while (position_ < text_.size()) {
            const char c = text_[position_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                return;
            }
            ++position_;
        }
    }

    // The next byte; input that ends where more is needed is malformed.
    char Peek() const {
        if (position_ >= text_.size()) {
            throw Malformed{"the text ends too early"};
        }
        return text_[position_];
    }

    // Moves the cursor only on a match, so after a failed call another character can be tried at
    // the same place.
    bool Accept(char expected) {
        if (position_ < text_.size() && text_[position_] == expected) {
            ++position_;
            return true;
        }
        return false;
    }

    void Expect(char expected, const char* reason) {
        if (!Accept(expected)) {
            // At the end of the text the caller's reason would mislead, so the early end is
            // reported instead.
            throw Malformed{position_ >= text_.size() ? "the text ends too early" : reason};
        }
    }

    void ExpectWord(std::string_view word) {
        // substr shortens at the end of the text, so a cut-off word such as tru compares unequal.
        // What follows the word is left to the main loop: truex fails there at the x.
        if (text_.substr(position_, word.size()) != word) {
            throw Malformed{"expected a value"};
        }
        position_ += word.size();
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // "line L, column C" of the reading position, both from 1; columns count
    // characters, not bytes, as an editor shows them.
    std::string Where() const {
        const std::size_t end = std::min(position_, text_.size());
        std::size_t line = 1;
        std::size_t column = 1;
        // Counts from the start of the text, a cost paid only when a parse has failed.
        for (std::size_t index = 0; index < end; ++index) {
            const auto byte = static_cast<unsigned char>(text_[index]);
            if (byte == '\n') {
                ++line;
                column = 1;
            } else if ((byte & 0xC0) != 0x80) {
                // Continuation bytes (10xxxxxx) are not counted, so a two-byte character moves the
                // column by one.
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    // End of the run of bytes from start that a string holds as they are.
    // Strings can be whole files, so this is kept a tight loop.
    std::size_t PlainRunEnd(std::size_t start) const {
        // Compared as unsigned, so that bytes from 0x80 on count as large values and not as
        // negative ones.
        const auto* first = reinterpret_cast<const unsigned char*>(text_.data());
        const unsigned char* next = first + start;
        const unsigned char* end = first + text_.size();
        while (next != end && *next >= 0x20 && *next < 0x80 && *next != '"' && *next != '\\') {
            ++next;
        }
        return static_cast<std::size_t>(next - first);
    }

    std::string_view text_;
    std::size_t position_ = 0;
    std::vector<Container> open_;
};

}  // namespace

std::string WriteCabinetJson(const Cabinet& cabinet) {
    return JsonWriter().Write(cabinet);
}

Cabinet ReadCabinetJson(std::string_view text) {
    return JsonReader(text).Read();
}

// Reads a whole file into memory without changing its bytes. Each failure is raised with its
// reason only; the file's name is not in the message.
std::string ReadCabinetFileText(const std::filesystem::path& file) {
    constexpr std::uintmax_t kMaxSize = std::uintmax_t{64} << 20;
    std::error_code status;
    // An error of this query is not looked at: it then returns false, and file_size below sets
    // status afresh.
    if (std::filesystem::is_directory(file, status)) {
        throw Failure("is a folder");
    }
    const std::uintmax_t size = std::filesystem::file_size(file, status);
    // On failure file_size returns the largest possible value, so status must be tested before the
    // limit, or a missing file would be called too large.
    if (status) {
        throw Failure(status.message());
    }
    if (size > kMaxSize) {
        throw Failure("is too large");
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the error state without the end-of-file flag, so a file that exists but
    // cannot be opened is reported here.
    if (!in && !in.eof()) {
        throw Failure("cannot be read");
    }
    return text;
}

}  // namespace host
