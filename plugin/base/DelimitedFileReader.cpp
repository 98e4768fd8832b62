#include "plugin/base/DelimitedFileReader.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace lintel {
namespace {

constexpr char16_t kLineFeed = u'\n';

// Splits the lines of one record into fields, one character at a time. The
// quote count decides whether a separator or line feed is inside quotes (odd)
// or ends the field (even).
class CRecordSplitter {
public:
    CRecordSplitter(char16_t separator, char16_t quote)
        : separator_(separator), quote_(quote), fieldMarks_{separator, quote} {}

    // The line followed by a line feed.
    void TakeLine(std::u16string_view line) {
        std::size_t index = 0;
        while (index < line.size()) {
            if (state_ == State::kInsideField) {
                // Up to the next quote or separator every character is text
                // (a line holds no line feed).
                const std::size_t stop = std::min(line.find_first_of(fieldMarks_, index), line.size());
                field_.append(line.substr(index, stop - index));
                index = stop;
                if (index == line.size()) {
                    break;
                }
            }
            Take(line[index++]);
        }
        Take(kLineFeed);
    }

    bool AtFieldStart() const { return state_ == State::kFieldStart; }
    bool HasFields() const { return !fields_.empty(); }
    // The completed fields; a field still open is left out.
    std::vector<std::u16string> TakeFields() { return std::exchange(fields_, {}); }

private:
    enum class State { kFieldStart, kInsideField, kAfterQuote };

    void Take(char16_t character) {
        const bool endsField = character == separator_ || character == kLineFeed;
        switch (state_) {
            case State::kFieldStart:
                if (character == quote_) {
                    quotes_ = 1;
                    state_ = State::kInsideField;
                } else if (character == separator_) {
                    fields_.emplace_back();
                } else if (character != kLineFeed) {
                    field_.assign(1, character);
                    state_ = State::kInsideField;
                }
                break;
            case State::kInsideField:
                if (character == quote_) {
                    ++quotes_;
                    state_ = State::kAfterQuote;
                } else if (!endsField || quotes_ % 2 == 1) {
                    field_.push_back(character);
                } else {
                    EndField();
                }
                break;
            case State::kAfterQuote:
                if (character == quote_) {
                    field_.push_back(quote_);
                    if (quotes_ > 1) {
                        --quotes_;
                    }
                    state_ = State::kInsideField;
                } else if (endsField && quotes_ % 2 == 0) {
                    EndField();
                } else {
                    field_.push_back(character);
                    state_ = State::kInsideField;
                }
                break;
        }
    }

    void EndField() {
        fields_.push_back(std::exchange(field_, {}));
        quotes_ = 0;
        state_ = State::kFieldStart;
    }

    const char16_t separator_;
    const char16_t quote_;
    const std::u16string fieldMarks_;
    State state_ = State::kFieldStart;
    std::size_t quotes_ = 0;
    std::u16string field_;
    std::vector<std::u16string> fields_;
};

}  // namespace

bool CDelimitedFileReader::Open(const std::filesystem::path& fileName, char16_t separator) {
    Close();
    if (!reader_.Open(fileName)) {
        return false;
    }
    separator_ = separator;
    fileName_ = fileName;
    reader_.Rewind();
    ReadNextRecord(currentRecord_);
    recordIndex_ = -1;
    return true;
}

void CDelimitedFileReader::Close() {
    reader_.Close();
    currentRecord_.clear();
    recordIndex_ = -1;
}

bool CDelimitedFileReader::ReadRecord(std::vector<std::u16string>& fields) {
    if (!ReadNextRecord(fields)) {
        return false;
    }
    currentRecord_ = fields;
    ++recordIndex_;
    return true;
}

bool CDelimitedFileReader::ReadNextRecord(std::vector<std::u16string>& fields) {
    CRecordSplitter splitter(separator_, quote_);
    std::u16string line;
    while (reader_.ReadLine(line)) {
        splitter.TakeLine(line);
        // A line that leaves no field open completes the record; a blank
        // line before the record's first character completes nothing.
        if (splitter.AtFieldStart() && splitter.HasFields()) {
            break;
        }
    }
    fields = splitter.TakeFields();
    return !fields.empty();
}

}  // namespace lintel
