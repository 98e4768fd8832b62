#include "plugin/ui/ResultSaveFlows.h"

#include <QDesktopServices>
#include <QUrl>

#include <fcntl.h>

#include "plugin/base/FileHandle.h"
#include "plugin/base/TextFileException.h"
#include "plugin/host/HostServices.h"
#include "plugin/report/HtmlReport.h"
#include "plugin/report/ResultExports.h"
#include "plugin/ui/DlgSelectOutputFormat.h"

namespace lintel {
namespace {

constexpr const char* kSaveCaption = "Save As";
constexpr const char* kProposedReport = "Search Report.htm";
constexpr const char* kReportFilter = "Search Report (*.htm)";
constexpr const char* kProposedCsv = "Search Results.csv";
constexpr const char* kCsvFilter = "Comma-Separated Values Text File (*.csv);;All Files (*)";
constexpr const char* kProposedList = "Search Results.txt";
constexpr const char* kListFilter = "Text File (*.txt);;XML File (*.xml);;HTML File (*.htm);;All Files (*)";
constexpr std::u16string_view kListSeparator = u"\r\n";

bool openExportedFiles = true;

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

// Sets a flag for one scope and puts the old value back whatever happens.
class CFlagOverride {
public:
    CFlagOverride(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
    ~CFlagOverride() { flag_ = old_; }
    CFlagOverride(const CFlagOverride&) = delete;
    CFlagOverride& operator=(const CFlagOverride&) = delete;

private:
    bool& flag_;
    bool old_;
};

// Whether the file at path can be opened for writing, made when missing.
// The list writer takes a file it cannot open for an empty list, so the
// flow asks first.
bool CanWriteTo(const std::string& path) {
    return CFileHandle::Open(path, O_WRONLY | O_CREAT).IsValid();
}

// Writes the CSV file at path; false when it could not be written, which
// leaves a file that was there as it was.
bool WriteCsvFile(const CSearchSettings& settings, const std::string& path) {
    std::string failure;
    std::optional<CCsvOutput> output = CCsvOutput::Open(path, settings.AppendReport, failure);
    if (!output) {
        return false;
    }
    try {
        output->Write(settings);
    } catch (const CTextFileException&) {
        return false;
    }
    if (output->Commit() != 0) {
        output->Undo();
        return false;
    }
    return true;
}

}  // namespace

bool OpenExportedFiles() {
    return openExportedFiles;
}

void SetOpenExportedFiles(bool open) {
    openExportedFiles = open;
}

bool OpenInDesktop(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

std::optional<std::string> SaveSearchReport(CSearchSettings& settings, QWidget* parent,
                                            const CFileQuestions& files) {
    const QString proposed =
        settings.ReportFile.empty() ? QString(kProposedReport) : QString::fromStdString(settings.ReportFile);
    const QString chosen = files.saveFile(
        parent,
        {.caption = kSaveCaption, .proposed = proposed, .filter = kReportFilter, .defaultSuffix = "htm"});
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    settings.ReportFile = ToUtf8(chosen);
    std::string written;
    bool saved = false;
    {
        // The user asked for this report by name: a block that writes no
        // report after its runs still writes this one.
        const CFlagOverride createReport(settings.CreateReport, true);
        saved = WriteReport(settings, written);
    }
    if (!saved || written.empty()) {
        HostAlertNote(kReportNotSaved);
        return std::nullopt;
    }
    OpenInDesktop(written);
    return written;
}

std::optional<std::string> ExportCsvFromResults(const CSearchSettings& settings, bool openAfterwards,
                                                QWidget* parent, const CFileQuestions& files) {
    const QString chosen = files.saveFile(
        parent,
        {.caption = kSaveCaption, .proposed = kProposedCsv, .filter = kCsvFilter, .defaultSuffix = "csv"});
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    // The name may still change (extension, numbering): what is written and
    // opened is the file the writer settles on.
    const std::string path = CsvPathFor(settings, ToUtf8(chosen));
    if (!WriteCsvFile(settings, path)) {
        HostAlertNote(kResultsNotSaved);
        return std::nullopt;
    }
    if (openAfterwards) {
        OpenInDesktop(path);
    }
    return path;
}

std::optional<std::string> ExportListFromResults(const CSearchSettings& settings, bool openAfterwards,
                                                 QWidget* parent, const CFileQuestions& files) {
    const QString chosen = files.saveFile(
        parent,
        {.caption = kSaveCaption, .proposed = kProposedList, .filter = kListFilter, .defaultSuffix = "txt"});
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    const std::string path = ToUtf8(chosen);
    bool written = false;
    try {
        written = CanWriteTo(path) && WriteList(settings, path, kListSeparator);
    } catch (const CTextFileException&) {
        written = false;
    }
    if (!written) {
        HostAlertNote(kResultsNotSaved);
        return std::nullopt;
    }
    if (openAfterwards) {
        OpenInDesktop(path);
    }
    return path;
}

void ExportSearchResults(const CSearchSettings& settings, QWidget* parent, const CFileQuestions& files) {
    CDlgSelectOutputFormat format(OpenExportedFiles(), parent);
    if (format.exec() != QDialog::Accepted) {
        return;
    }
    SetOpenExportedFiles(format.OpenAfterSaving());
    if (format.Format() == COutputFormat::Spreadsheet) {
        (void)ExportCsvFromResults(settings, OpenExportedFiles(), parent, files);
    } else {
        (void)ExportListFromResults(settings, OpenExportedFiles(), parent, files);
    }
}

}  // namespace lintel
