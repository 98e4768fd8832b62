/*
 * Builds the report's HTML and writes it as UTF-8, either to a replacement file that takes the
 * report's place on Close or at the end of the existing report once its closing text is taken off.
 * Opening stores what is needed to go back: the replacement, or the kept length and whether a
 * closing text was removed. The writing methods work between an open and Close and return false
 * otherwise. If closing fails, or an exception destroys the writer, the replacement is dropped or
 * the appended report is cut back.
 */
#include "plugin/report/HtmlReportWriter.h"

#include <fcntl.h>

#include <cerrno>
#include <ctime>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "plugin/base/TextFileException.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/report/HtmlEscape.h"
#include "plugin/report/ReportHeader.h"

namespace lintel {
namespace {

constexpr std::u16string_view kListStyle =
    u"<style type=\"text/css\">\n"
    u".row { vertical-align: top; height:auto !important; }\n"
    u".list {display:none; }\n"
    u".show {display: none; }\n"
    u" .hide:target + .show {display: inline; }\n"
    u".hide:target {display: none; }\n"
    u".hide:target ~ .list {display:inline; }\n"
    u"@media print { .hide, .show { display: none; } }\n"
    u" </style>";

constexpr std::u16string_view kPageStyle =
    u"<style TYPE=\"text/css\">"
    u"div.section { font: 14pt arial; font-weight: bold; background-color:Gainsboro; padding: 10px; } "
    u"div.error { font: 10pt arial; color: red;} "
    u"div.message { font: 10pt arial; color: blue; } "
    u"table.gridtable { border: 1px solid gray; border-collapse: collapse; margin-top: 15px; margin-bottom: "
    u"15px; } "
    u"table, th, td { border: 1px solid black; } "
    u"td.center { text-align: center; } "
    u"body {font: 10pt arial } "
    u"th {font: 10pt arial; background-color:#FCF3CF;  padding: 5px; } "
    u"td.a {font: 10pt arial; background-color:LightYellow } "
    u"td {font: 10pt arial; padding: 5px; } "
    u"h2 {font: 11pt arial; font-weight: bold}"
    u"</style>\n";

std::u16string Text(std::string_view bytes) {
    return DecodeUtf8(bytes);
}

// A size that cannot be read counts as zero, so the caller sees no error.
std::uintmax_t SizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

CHtmlReportWriter::~CHtmlReportWriter() {
    try {
        // Compared with the count at opening, not with zero: a writer opened while another
        // exception is already under way still closes normally, and only a new exception makes it
        // discard its work.
        if (std::uncaught_exceptions() > exceptionsAtOpen_) {
            // Whatever was written is incomplete: the replacement goes, an
            // appended report is cut back, the report stays as it was.
            try {
                // Closed before the cut, since text still in the buffer would otherwise reach the
                // file after it was shortened.
                file_.Close();
            } catch (const CTextFileException&) {
            }
            replacement_.reset();
            CutBackAppended();
        } else {
            Close();
        }
    } catch (const std::exception&) {
        // A destructor has no one to tell; the report is as it was.
    }
}

bool CHtmlReportWriter::OpenNew(const std::filesystem::path& path, std::u16string_view title,
                                std::u16string_view heading) {
    // Finishes a report this writer may still have open; with none open it does nothing.
    Close();
    if (!OpenReplacement(path)) {
        return false;
    }
    WriteHead(title, heading);
    return true;
}

bool CHtmlReportWriter::OpenAppend(const std::filesystem::path& path, std::u16string_view title,
                                   std::u16string_view heading) {
    Close();
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Mostly a missing file, which is then created as a new report.
    if (error) {
        return OpenNew(path, title, heading);
    }
    // An empty file is begun in place rather than replaced: it may be the
    // very file a run locked to write the report, and a file put in its
    // place would be one that other runs could lock at once.
    const bool begun = size == 0;
    // Without this check the cut below would take bytes from the end of a file that is not a
    // report.
    if (!begun && !EndsWithClosingText(path)) {
        return false;
    }
    const std::uintmax_t kept = begun ? 0 : size - ClosingBytes().size();
    // Only the closing text is taken off; it goes back if anything fails.
    std::filesystem::resize_file(path, kept, error);
    if (error) {
        return false;
    }
    // Recorded before the file is opened, because the failure path right below already needs them
    // to restore the closing text.
    keptLength_ = kept;
    closingTaken_ = !begun;
    writing_ = path;
    exceptionsAtOpen_ = std::uncaught_exceptions();
    if (!file_.Open(path, kEncodingUtf8, true)) {
        CutBackAppended();
        return false;
    }
    // Set before the header block is written, which uses it to decide on a heading of its own. A
    // report begun here gets its heading from WriteHead instead.
    appended_ = !begun;
    try {
        if (begun) {
            WriteHead(title, heading);
        } else {
            WriteHeaderBlock(heading);
        }
    } catch (const CTextFileException&) {
        CutBackAppended();
        throw;
    }
    return true;
}

bool CHtmlReportWriter::OpenReplacement(const std::filesystem::path& path) {
    std::optional<CReplacementFile> replacement = CReplacementFile::Create(path, 0);
    // The members are set only after both steps have worked, so a failure leaves the writer's
    // state alone.
    if (!replacement || !file_.Open(replacement->Path(), kEncodingUtf8, false)) {
        return false;
    }
    // Flush and Size go by this path, so they follow the replacement being filled and not the old
    // report beside it.
    writing_ = replacement->Path();
    replacement_ = std::move(replacement);
    appended_ = false;
    exceptionsAtOpen_ = std::uncaught_exceptions();
    return true;
}

void CHtmlReportWriter::CutBackAppended() noexcept {
    if (!keptLength_) {
        return;
    }
    // Taking the value out makes a second call do nothing, for example when the destructor runs
    // after a failed Close.
    const std::uintmax_t kept = *std::exchange(keptLength_, std::nullopt);
    CFileHandle report = CFileHandle::Open(writing_, O_WRONLY);
    const std::string closing = ClosingBytes();
    // The closing text goes back only after the cut has worked; otherwise it would land behind an
    // incomplete section and make the file look like a whole report.
    if (report.Truncate(static_cast<off_t>(kept)) == 0 && closingTaken_ && report.SeekToEnd() == 0) {
        report.WriteAll(reinterpret_cast<const unsigned char*>(closing.data()), closing.size());
    }
    appended_ = false;
}

std::string CHtmlReportWriter::ClosingBytes() {
    return EncodeUtf8(kClosingText);
}

bool CHtmlReportWriter::EndsWithClosingText(const std::filesystem::path& path) {
    const std::string closing = ClosingBytes();
    CFileHandle file = CFileHandle::Open(path, O_RDONLY);
    const off_t size = file.Size();
    // A file shorter than the closing text cannot end in it, and the position to seek to would be
    // negative.
    if (size < static_cast<off_t>(closing.size()) ||
        file.SeekTo(size - static_cast<off_t>(closing.size())) != 0) {
        return false;
    }
    std::string end(closing.size(), '\0');
    std::size_t got = 0;
    // The count is compared too, so that a file that shrank after its size was taken does not
    // match.
    return file.Read(reinterpret_cast<unsigned char*>(end.data()), end.size(), got) == 0 &&
           got == end.size() && end == closing;
}

void CHtmlReportWriter::WriteHead(std::u16string_view title, std::u16string_view heading) {
    Write(u"<html>\n<head>\n");
    Write(kListStyle);
    Write(u"<title>" + HtmlEscape(title) + u"</title>\n");
    Write(kPageStyle);
    Write(u"</head><body>\n");
    Write(u"<h1>" + HtmlEscape(heading) + u"</h1>\n");
    // The heading argument can be empty because appended_ is false on both ways into this method.
    WriteHeaderBlock({});
}

// For an appended section the heading comes after the first rule line, which parts it from the
// section before.
void CHtmlReportWriter::WriteHeaderBlock(std::u16string_view appendedHeading) {
    RuleLine();
    if (appended_) {
        Write(u"<h1>" + HtmlEscape(appendedHeading) + u"</h1>\n");
    }
    Write(u"<ul>");
    HeaderItem(u"Processing Date", Text(ReportDate(std::time(nullptr))));
    HeaderItem(u"User Name", Text(ReportUserName()));
    HeaderItem(u"Computer Name", Text(ReportComputerName()));
    HeaderItem(u"Lintel Host Version", Text(ReportHostVersion()));
    HeaderItem(u"Software Build Date", Text(ReportBuildDate()));
    Write(u"</ul>");
    RuleLine();
}

bool CHtmlReportWriter::Close() {
    if (!IsOpen()) {
        return false;
    }
    try {
        // A later append recognises the report by this text, so it has to be the last thing
        // written.
        Write(kClosingText);
        file_.Close();
    } catch (const CTextFileException&) {
        replacement_.reset();
        CutBackAppended();
        appended_ = false;
        throw;
    }
    // From here on the appended section is complete, and forgetting the length keeps a later call
    // from cutting it off.
    keptLength_.reset();
    appended_ = false;
    std::optional<CReplacementFile> replacement = std::move(replacement_);
    // A moved-from optional still counts as holding a value, so it must be emptied by hand. The
    // writer is then ready for another open even if the commit below throws.
    replacement_.reset();
    if (replacement) {
        // Until this succeeds, the earlier report is still the one at the path.
        if (const int error = replacement->Commit(); error != 0) {
            throw CTextFileException(error);
        }
    }
    return true;
}

bool CHtmlReportWriter::RuleLine() {
    return Write(u"<hr />\n");
}

bool CHtmlReportWriter::HeaderItem(std::u16string_view name, std::u16string_view value) {
    // Names and values are escaped here, so callers pass plain text; the same holds for section
    // headings and list items.
    return Write(u"<li>" + HtmlEscape(name) + u" : " + HtmlEscape(value) + u"</li>\n");
}

bool CHtmlReportWriter::SectionHeading(std::u16string_view text) {
    return Write(u"<div class=\"section\">" + HtmlEscape(text) + u"</div>\n");
}

bool CHtmlReportWriter::BulletList(const std::vector<std::u16string>& texts) {
    return List(u"<ul>\n", texts, u"</ul>\n");
}

bool CHtmlReportWriter::NumberedList(const std::vector<std::u16string>& texts) {
    return List(u"<ol>\n", texts, u"</ol>\n");
}

bool CHtmlReportWriter::List(std::u16string_view open, const std::vector<std::u16string>& texts,
                             std::u16string_view close) {
    // One test is enough, since nothing in the loop closes the writer.
    if (!Write(open)) {
        return false;
    }
    for (const std::u16string& text : texts) {
        Write(u"<li>" + HtmlEscape(text) + u"</li>\n");
    }
    return Write(close);
}

// Writes the text as it stands: markup passes through, and other text must be escaped by the
// caller. False means only that no report is open.
bool CHtmlReportWriter::Write(std::u16string_view text) {
    if (!IsOpen()) {
        return false;
    }
    file_.WriteString(text);
    return true;
}

bool CHtmlReportWriter::Flush() {
    if (!IsOpen()) {
        return false;
    }
    // The text file writes its buffer out only when it closes; reopened for
    // appending, it carries on where it stopped, without a second mark.
    file_.Close();
    // Opened by the stored path, which names the replacement or the report itself, whichever is
    // being written.
    if (!file_.Open(writing_, kEncodingUtf8, true)) {
        throw CTextFileException(errno);
    }
    return true;
}

std::uintmax_t CHtmlReportWriter::Size() const {
    // Counts only what has reached the file, so call Flush first for an exact figure.
    return IsOpen() ? SizeOf(writing_) : 0;
}

}  // namespace lintel
