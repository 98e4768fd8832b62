// Reads records of fields from a delimited text file (tab- or
// comma-separated search terms, for example). A field may be quoted with
// double quotes; inside quotes the separator and line breaks belong to the
// field and a doubled quote stands for one quote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin/base/TextFileRead.h"

namespace lintel {

class CDelimitedFileReader {
public:
    // Closes any open file, opens fileName and reads its first record (the
    // header of the files this system reads), which CurrentRecord then
    // holds; the record index is -1 afterwards. False when the file cannot
    // be opened. Raises CTextFileException when reading fails.
    bool Open(const std::filesystem::path& fileName, char16_t separator = u',');
    void Close();
    bool IsOpen() const { return reader_.IsOpen(); }

    // The record after those already read, so the first call after Open
    // gives the file's second record. Blank lines between records are
    // skipped; a separator at the end of a line adds no empty field. At the
    // end of the file a field whose quote was never closed is dropped with
    // everything after it. False when no record with a field is left.
    bool ReadRecord(std::vector<std::u16string>& fields);

    const std::vector<std::u16string>& CurrentRecord() const { return currentRecord_; }
    std::int32_t RecordIndex() const { return recordIndex_; }
    const std::filesystem::path& FileName() const { return fileName_; }
    char16_t Separator() const { return separator_; }

private:
    bool ReadNextRecord(std::vector<std::u16string>& fields);

    char16_t separator_ = u',';
    char16_t quote_ = u'"';
    CTextFileRead reader_;
    std::filesystem::path fileName_;
    std::vector<std::u16string> currentRecord_;
    std::int32_t recordIndex_ = -1;
};

}  // namespace lintel
