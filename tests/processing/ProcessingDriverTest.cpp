/*
 * Runs the driver on small PDFs written to a temporary folder and checks what it leaves in the
 * settings, the log and the progress display. The tests enter it at several depths: listing the
 * files of a folder, working through a list of files and folders, and handling a single file or an
 * open document. Results and counts gather in the settings object passed in, so each test makes
 * its own. A recording monitor takes the place of a real progress display and can cancel a run at
 * a chosen point. The log belongs to the whole process, so it is stopped after each test.
 */
#include "plugin/processing/ProcessingDriver.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "platform/host/batch/TerminalProgress.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostServices.h"
#include "plugin/processing/ProcessingLog.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;
using fixtures::PdfBuilder;

// Records what the driver shows and cancels when asked for the nth time.
class RecordingMonitor final : public CProgressMonitorWrapper {
public:
    // With the default of 0 the run is never cancelled, because the count of questions is already
    // 1 at the first comparison.
    explicit RecordingMonitor(int cancelAt = 0) : cancelAt_(cancelAt) {}

    void BeginOperation() override { events.push_back("begin"); }
    void EndOperation() override { events.push_back("end"); }
    void SetText(const std::string& text) override { shown.push_back(text); }
    void SetTitle(const std::string&) override {}
    void SetDuration(std::int32_t maximum) override {
        // Kept so that Duration() gives back the last value set, as a caller that extends the
        // range would expect.
        duration_ = maximum;
        events.push_back("duration " + std::to_string(maximum));
    }
    std::int32_t Duration() const override { return duration_; }
    void SetCurrentValue(std::int32_t value) override { values.push_back(value); }
    // True for one call only, the nth. A driver that asked again after that would be told to go
    // on, so it has to act on the first true.
    bool IsCancelled() override { return ++asked_ == cancelAt_; }

    std::vector<std::string> events;
    std::vector<std::string> shown;
    std::vector<std::int32_t> values;

private:
    int cancelAt_;
    int asked_ = 0;
    std::int32_t duration_ = 0;
};

class ProcessingDriverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ImportHostTables(host::CoreTable())); }
    // Also closes the log when a failed ASSERT ends a test between start and stop.
    void TearDown() override { StopProcessingLog(); }

    // Writes a PDF of one page with one piece of text, making the folders above it as needed, and
    // returns its full path.
    fs::path Pdf(const fs::path& relative, const std::string& text) const {
        PdfBuilder builder;
        builder.AddPage().AddText({.x = 72, .y = 700, .text = text});
        fs::create_directories((folder_.path() / relative).parent_path());
        builder.Save(folder_.path() / relative);
        return folder_.path() / relative;
    }

    // Writes the bytes as they are, for files that are not PDFs or only claim to be.
    fs::path Bytes(const fs::path& relative, const std::string& bytes) const {
        fs::create_directories((folder_.path() / relative).parent_path());
        std::ofstream(folder_.path() / relative, std::ios::binary) << bytes;
        return folder_.path() / relative;
    }

    static CTextSearchRule Rule(const std::u16string& expression) {
        CTextSearchRule rule;
        rule.RegExp = expression;
        return rule;
    }

    std::string In(const std::string& relative) const { return (folder_.path() / relative).string(); }

    fixtures::TempFolder folder_;
};

TEST_F(ProcessingDriverTest, FolderScanLeavesOutHiddenNamesAndFollowsEachFolderOnce) {
    Pdf("docs/b.pdf", "x");
    Pdf("docs/a.PDF", "x");
    Pdf("docs/.hidden.pdf", "x");
    Pdf("docs/.secret/s.pdf", "x");
    Pdf("docs/sub/c.pdf", "x");
    Bytes("docs/notes.txt", "x");
    fs::create_directories(folder_.path() / "docs/folder.pdf");
    Pdf("docs/folder.pdf/inside.pdf", "x");
    // A link that leads back to its own ancestor: a scan that did not remember the folders it had
    // visited would go round in it.
    fs::create_directory_symlink(folder_.path() / "docs", folder_.path() / "docs/sub/loop");

    // The list already holds b.pdf, so the scan must add to it without listing that file twice.
    std::vector<std::string> files = {In("docs/b.pdf")};
    ScanFolder(In("docs"), "pdf", files, true);
    // The extension matches in either case, as a.PDF shows. The folder named folder.pdf is both
    // listed by its name and entered for the file inside it.
    EXPECT_EQ(files, (std::vector<std::string>{In("docs/b.pdf"), In("docs/a.PDF"), In("docs/folder.pdf"),
                                               In("docs/folder.pdf/inside.pdf"), In("docs/sub/c.pdf")}));

    std::vector<std::string> flat;
    ScanFolder(In("docs") + "/", "pdf", flat, false);
    // Without subfolders these are a.PDF, b.pdf and folder.pdf; the slash at the end of the path
    // makes no difference.
    EXPECT_EQ(flat.size(), 3u);
    // A folder that does not exist adds nothing and leaves the list as it was.
    ScanFolder(In("missing"), "pdf", flat, true);
    EXPECT_EQ(flat.size(), 3u);
}

TEST_F(ProcessingDriverTest, RunStatisticsOverFilesAndFolders) {
    Pdf("in/one.pdf", "Total 42 and Invoice 7");
    Pdf("in/two.pdf", "nothing to see");
    Pdf("in/sub/three.pdf", "Total again");
    Bytes("in/broken.pdf", "%PDF-1.7 not really");
    Pdf("single.pdf", "Invoice");

    CSearchSettings settings;
    // The longer alternative comes first, so "Invoice 7" is one match, and the bare word still
    // matches in single.pdf.
    settings.Rules = {Rule(u"Total"), Rule(u"Invoice \\d+|Invoice")};
    settings.ResetRunStatistics();
    RecordingMonitor monitor;
    ProcessInputList(settings, {In("in"), In("single.pdf"), In("absent.pdf"), In("single.pdf")}, monitor);

    // one, two, three and single.pdf twice, since an input listed twice is processed twice. The
    // broken and the absent file are not counted and add no error either.
    EXPECT_EQ(settings.DocumentsProcessed, 5);
    EXPECT_EQ(settings.FilesWithoutMatches, std::vector<std::string>{In("in/two.pdf")});
    EXPECT_EQ(settings.Rules[0].Results.size(), 2u);
    // One match in one.pdf and one for each of the two passes over single.pdf.
    EXPECT_EQ(settings.Rules[1].Results.size(), 3u);
    EXPECT_TRUE(settings.Errors.empty());

    // Four items; the folder's four files replace its one step.
    EXPECT_EQ(monitor.events.front(), "begin");
    EXPECT_EQ(monitor.events[1], "duration 4");
    EXPECT_EQ(monitor.events[2], "duration 7");
    EXPECT_EQ(monitor.events.back(), "end");
    // Files that turn out to be broken or absent are shown too. A folder's own files come before
    // those of its subfolder.
    EXPECT_EQ(monitor.shown, (std::vector<std::string>{"broken.pdf", "one.pdf", "two.pdf", "three.pdf",
                                                       "single.pdf", "absent.pdf", "single.pdf"}));
    // The value is the number of files already finished, so it starts at 0 and the last file shows
    // 6 out of 7.
    EXPECT_EQ(monitor.values, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ProcessingDriverTest, CancelStopsBeforeTheFileInHand) {
    std::vector<std::string> inputs;
    for (int index = 0; index < 10; ++index) {
        inputs.push_back(Pdf("f" + std::to_string(index) + ".pdf", "word").string());
    }
    CSearchSettings settings;
    settings.Rules = {Rule(u"word")};
    // The fourth question is answered with yes. Three files are done by then, so the driver asks
    // once per file and before it starts on it.
    RecordingMonitor monitor(4);
    ProcessInputList(settings, inputs, monitor);
    EXPECT_EQ(settings.DocumentsProcessed, 3);
    EXPECT_EQ(settings.Rules[0].Results.size(), 3u);
    // The display is closed after a cancelled run as well.
    EXPECT_EQ(monitor.events.back(), "end");
}

TEST_F(ProcessingDriverTest, WithoutAMonitorOfItsOwnTheRunShowsOnTheHostsProgressBar) {
    Pdf("in/one.pdf", "word");
    Pdf("in/two.pdf", "word");
    // The bar draws into a temporary file, so that its output can be read back as text.
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        host::TerminalProgress bar(stream, 80);
        host::ViewerState().progressMonitor = &bar.Monitor();
        CSearchSettings settings;
        settings.Rules = {Rule(u"word")};
        ProcessInputList(settings, {In("in")});
        // The host holds a plain pointer to the bar's monitor, so it is cleared before the bar is
        // destroyed at the end of this block.
        host::ViewerState().progressMonitor = nullptr;
        EXPECT_EQ(settings.Rules[0].Results.size(), 2u);
    }
    // Going back to the start is also what allows reading from a stream that was just written to.
    std::rewind(stream);
    std::string drawn;
    // c is an int because EOF has to stay distinct from every character.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        drawn += static_cast<char>(c);
    }
    std::fclose(stream);
    // The escape sequence clears the rest of the line, so a shorter text leaves nothing of a
    // longer one drawn before it.
    EXPECT_NE(drawn.find("] 1/2  one.pdf\x1b[K"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("] 2/2  two.pdf\x1b[K"), std::string::npos) << drawn;
    // The document search's own progress shows beside the file's name.
    EXPECT_NE(drawn.find("] 1/2  one.pdf  Processing page 1 out of 1\x1b[K"), std::string::npos) << drawn;
    EXPECT_TRUE(drawn.ends_with("\r\x1b[K")) << "the bar is gone at the end";
}

TEST_F(ProcessingDriverTest, EmptyInputShowsNothing) {
    CSearchSettings settings;
    settings.Rules = {Rule(u"word")};
    RecordingMonitor monitor;
    ProcessInputList(settings, {}, monitor);
    // With no input the display is not even opened, so there is no "begin" without a file to show.
    EXPECT_TRUE(monitor.events.empty());
    EXPECT_EQ(settings.DocumentsProcessed, 0);
}

TEST_F(ProcessingDriverTest, LogEntriesPerDocument) {
    const fs::path matching = Pdf("a.pdf", "Total Total");
    const fs::path silent = Pdf("b.pdf", "none");
    const fs::path log = folder_.path() / "Lintel.txt";
    ASSERT_TRUE(StartProcessingLog(log.string(), true));
    // Taken after the log has started, so that lines written by the start itself cannot shift the
    // numbers expected below.
    const std::int32_t first = NextLogLineNumber();
    CSearchSettings settings;
    settings.Rules = {Rule(u"Total")};
    EXPECT_TRUE(ProcessFile(settings, matching.string()));
    EXPECT_TRUE(ProcessFile(settings, silent.string()));
    // A file that can't be opened gives false, while one without matches still gives true.
    EXPECT_FALSE(ProcessFile(settings, In("absent.pdf")));
    StopProcessingLog();

    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Four lines with consecutive numbers: if the first is 5, a.pdf takes 5 and 6 and b.pdf takes
    // 7 and 8.
    const std::string expected = std::to_string(first) + ": Processing document : " + matching.string() +
                                 "\r\n" + std::to_string(first + 1) +
                                 ": Number of text matches found : 2\r\n" + std::to_string(first + 2) +
                                 ": Processing document : " + silent.string() + "\r\n" +
                                 std::to_string(first + 3) + ": No matches found in the document : \r\n";
    // Looks for the block anywhere in the text, because the log holds other lines besides these.
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(ProcessingDriverTest, ResultRowsGrowDocumentByDocumentBesideTheRulesResults) {
    const fs::path first = Pdf("a.pdf", "beta alpha beta");
    const fs::path second = Pdf("b.pdf", "alpha");
    CSearchSettings settings;
    settings.Rules = {Rule(u"alpha"), Rule(u"beta")};
    // One object for both documents: each call adds its rows behind those already there.
    CSearchResults results;
    for (const fs::path& path : {first, second}) {
        CAcrobatDoc document;
        ASSERT_TRUE(document.Open(path.string()));
        EXPECT_TRUE(ProcessDocument(settings, document, results));
    }
    std::vector<std::pair<std::size_t, std::u16string>> rows;
    for (const CSearchResultRow& row : results.Rows()) {
        rows.emplace_back(row.rule, row.entry.file);
    }
    const std::u16string a = DecodeUtf8(first.string());
    const std::u16string b = DecodeUtf8(second.string());
    // Rows go by document, then by rule, not by place in the text: a.pdf begins with "beta", yet
    // its "alpha" row comes first because that is rule 0.
    EXPECT_EQ(rows, (std::vector<std::pair<std::size_t, std::u16string>>{{0, a}, {1, a}, {1, a}, {0, b}}));
    // The rows and the rules' own results are two views of the same matches, four in all, and must
    // agree in number and content.
    EXPECT_EQ(results.Count(), settings.MatchCount());
    EXPECT_EQ(results.EntriesOfRule(1), settings.Rules[1].Results);
}

}  // namespace
}  // namespace lintel
