// Writes the HTML report one piece at a time: the head of a new report or
// the header block of a section appended to an earlier one, the pieces of
// the body, and the closing text every report ends with. A new report goes
// to a replacement file that takes the report's place when the writer
// closes; a section is appended in place, over the closing text, and a
// failure part-way cuts the report back and puts the closing text back (an
// empty report appended to is begun in place, and cut back to nothing). So
// an earlier report is never left damaged. Runs that share a report hold its
// lock (CFileLock) and keep a journal (CAppendJournal) while they write.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/base/TextFileWrite.h"
#include "plugin/report/ReplacementFile.h"

namespace lintel {

class CHtmlReportWriter {
public:
    // The closing text every report ends with; an appended section replaces it.
    static constexpr std::u16string_view kClosingText = u"\n</body>\n</html>\n";

    CHtmlReportWriter() = default;
    // Closes, unless an exception is leaving the writer's scope: then the
    // report stays as it was before.
    ~CHtmlReportWriter();
    CHtmlReportWriter(const CHtmlReportWriter&) = delete;
    CHtmlReportWriter& operator=(const CHtmlReportWriter&) = delete;

    // Both close any open report first and give false, with nothing open,
    // when the file cannot be written. OpenNew writes the head of a new
    // report, replacing the file; OpenAppend writes the header block of a
    // new section over the closing text of the existing file. An empty file
    // gets the head of a new report in place, a missing one a new report;
    // a file that does not end with the closing text is no report of ours
    // and is refused, left as it is.
    bool OpenNew(const std::filesystem::path& path, std::u16string_view title, std::u16string_view heading);
    bool OpenAppend(const std::filesystem::path& path, std::u16string_view title,
                    std::u16string_view heading);

    bool IsOpen() const { return file_.IsOpen(); }
    // Whether the open section was appended to an existing report.
    bool IsAppended() const { return appended_; }

    // Writes the closing text and puts the file in the report's place.
    // Raises CTextFileException when that fails, leaving the report as it was.
    bool Close();

    // Each gives false and writes nothing while no report is open; each
    // raises CTextFileException when writing fails. Texts are escaped except
    // in Write.
    bool RuleLine();
    bool HeaderItem(std::u16string_view name, std::u16string_view value);
    bool SectionHeading(std::u16string_view text);
    bool BulletList(const std::vector<std::u16string>& texts);
    bool NumberedList(const std::vector<std::u16string>& texts);
    bool Write(std::u16string_view text);
    bool Flush();

    // The bytes the report holds so far, once flushed.
    std::uintmax_t Size() const;

    // Whether the file ends with the closing text, as every report does.
    static bool EndsWithClosingText(const std::filesystem::path& path);
    // The closing text as the file holds it (UTF-8).
    static std::string ClosingBytes();

private:
    bool OpenReplacement(const std::filesystem::path& path);
    // Puts an appended report back as it was before the section began.
    void CutBackAppended() noexcept;
    void WriteHead(std::u16string_view title, std::u16string_view heading);
    void WriteHeaderBlock(std::u16string_view appendedHeading);
    bool List(std::u16string_view open, const std::vector<std::u16string>& texts, std::u16string_view close);

    std::optional<CReplacementFile> replacement_;
    // The file being written: the replacement or, when appending, the report.
    std::filesystem::path writing_;
    // When writing in place: the length the report is cut back to should
    // the writing fail, and whether its closing text then goes back.
    std::optional<std::uintmax_t> keptLength_;
    bool closingTaken_ = false;
    CTextFileWrite file_;
    bool appended_ = false;
    int exceptionsAtOpen_ = 0;
};

}  // namespace lintel
