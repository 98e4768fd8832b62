// The results list of a run: its rows, a match shown, highlighted and
// bookmarked in the host's viewer as the display settings say, the report
// saved again, the matches exported, the matching documents copied, and
// what the dialog keeps in the profile. Searches run for real over PDFs the
// test writes; what the user would see is read from the viewer's model.
#include "plugin/ui/DlgSearchResultsAction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTableView>
#include <QtTest/QTest>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/MupdfContext.h"
#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/window/MainWindow.h"
#include "plugin/processing/ProcessingDriver.h"
#include "plugin/ui/DialogHost.h"
#include "plugin/ui/HyperLink.h"
#include "plugin/ui/Profile.h"
#include "plugin/ui/ResultSaveFlows.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/ModalPlayer.h"
#include "tests/ui/UrlCatcher.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;
using ui_test::Child;
using ui_test::Click;
using ui_test::ModalPlayer;

// The tests write and read the profile under this section directly, so the dialog has to use the
// same section for its zoom, its bookmarks flag and its placement, or the values set here never
// reach it.
constexpr const char* kSection = "DlgSearchResultAction";

fz_context* Ctx() {
    return host::Mupdf();
}

// Reads in binary so that line ends and a byte order mark come back exactly as written, which the
// export checks compare. A file that cannot be opened gives an empty string, not an error, so a
// test that needs the file to exist has to check that separately.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A row as the list shows it.
struct ShownRow {
    QString text;
    QString page;
    QString file;

    // Equality lets whole lists of rows be compared in one expectation, and the stream operator
    // below makes a mismatch print as readable rows, not as raw bytes.
    bool operator==(const ShownRow&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
        return out << row.text.toStdString() << " | " << row.page.toStdString() << " | "
                   << row.file.toStdString();
    }
};

// Answers a file dialog with path, as a user typing the name would.
void AnswerFileDialog(QWidget& dialog, const fs::path& path) {
    // Gives null when some other dialog came up. The assertion then leaves only this helper, and
    // its message names the dialog that was there; the caller carries on.
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(files, nullptr) << dialog.windowTitle().toStdString();
    files->selectFile(QString::fromStdString(path.string()));
    // The chooser's own OK, which it keeps protected.
    static_cast<QDialog*>(files)->accept();
}

// The colours and subtypes of a page's annotations, in the document as the
// viewer holds it now.
struct Annotation {
    std::string subtype;
    // One number per entry of the annotation's "C" array, from 0 to 1, so yellow in RGB is {1, 1,
    // 0}. Empty when the annotation has no such array.
    std::vector<double> colour;
};

// Walks the annotations of a freshly loaded page in the order the page holds them, so one added
// last is the last element; the highlight test relies on that. The annotations belong to the page,
// which is why everything wanted is copied out before the page handle goes.
std::vector<Annotation> AnnotationsOf(host::DocumentView& view, std::int32_t pageIndex) {
    std::vector<Annotation> found;
    const host::MupdfPtr<pdf_page> page = host::LoadPage(view.document().get(), pageIndex);
    for (pdf_annot* annot = pdf_first_annot(Ctx(), page.get()); annot != nullptr;
         annot = pdf_next_annot(Ctx(), annot)) {
        pdf_obj* object = pdf_annot_obj(Ctx(), annot);
        Annotation annotation{pdf_to_name(Ctx(), pdf_dict_gets(Ctx(), object, "Subtype")), {}};
        pdf_obj* colour = pdf_dict_gets(Ctx(), object, "C");
        // The length of a missing array is 0, so an annotation without a colour skips the loop and
        // needs no check of its own.
        for (int at = 0; at < pdf_array_len(Ctx(), colour); ++at) {
            annotation.colour.push_back(pdf_to_real(Ctx(), pdf_array_get(Ctx(), colour, at)));
        }
        found.push_back(annotation);
    }
    return found;
}

// The titles of the document's top-level outline items.
std::vector<std::string> OutlineTitles(host::DocumentView& view) {
    std::vector<std::string> titles;
    // Only the next links are followed below, so items nested under a top-level item are left out.
    // A document without an outline gives null, the loop does not run and the result is empty.
    fz_outline* outline = fz_load_outline(Ctx(), &view.document().get()->super);
    for (const fz_outline* item = outline; item != nullptr; item = item->next) {
        // An outline item may have no title. It is kept as an empty string, so the count of titles
        // still matches the count of items.
        titles.emplace_back(item->title != nullptr ? item->title : "");
    }
    // The outline is the caller's to drop. The titles are already copied into strings, so none of
    // them points into it.
    fz_drop_outline(Ctx(), outline);
    return titles;
}

// Base of the tests here. The usual order is to write documents, add rules, run Search and then
// Open the dialog: both the search and the dialog work on settings_, and rules added after the
// search have no matches to list.
class ResultsDialogTest : public ui_test::DialogTest {
protected:
    // The run itself is kept from writing a report, a CSV file or a log, so any file a test finds
    // was asked for through the dialog. The choice to open exported files lasts beyond a single
    // dialog, so it is set back to true here; otherwise a test that cleared it would change the
    // outcome of the next.
    void SetUp() override {
        DialogTest::SetUp();
        settings_.CreateReport = false;
        settings_.CreateCSV = false;
        settings_.EnableLogging = false;
        SetOpenExportedFiles(true);
    }

    // The dialog is destroyed by hand because the fixture's members go only after TearDown has
    // returned, when what the base class set up would already be gone.
    void TearDown() override {
        // A dialog writes its placement into the profile as it goes.
        dialog_.reset();
        DialogTest::TearDown();
    }

    // A document whose pages hold the given lines, one page per entry.
    std::string Document(const std::string& name, const std::vector<std::vector<std::string>>& pages) {
        fixtures::PdfBuilder builder;
        for (const std::vector<std::string>& lines : pages) {
            fixtures::PageBuilder& page = builder.AddPage();
            // The first line sits at y 700 and each further one 40 lower, so a second line is at
            // 660. Lines of one page therefore never share a baseline. An entry without lines
            // still gives a page, an empty one.
            double baseline = 700;
            for (const std::string& line : lines) {
                page.AddText({.x = 72, .y = baseline, .text = line});
                baseline -= 40;
            }
        }
        return folder_.Write(name, builder).string();
    }

    // "invoice 42" on page 1, "total 17" on page 2.
    std::string InvoiceDocument(const std::string& name = "a.pdf") {
        // Pages are counted from 1 in the list but from 0 in the viewer: "total 17" is page "2" in
        // a row and page index 1 in a view.
        return Document(name, {{"invoice 42"}, {"total 17"}});
    }

    // Rules are appended, and their order decides the order of the rows, so the order of the calls
    // in a test matters. The description shows up only in the saved report and the exported
    // spreadsheet.
    void AddRule(const std::u16string& expression, const std::u16string& description = u"") {
        CTextSearchRule rule;
        rule.RegExp = expression;
        rule.Description = description;
        settings_.Rules.push_back(rule);
    }

    // The search fills the results of the rules already in settings_. The first error is read for
    // the message only when the assertion fails, so an empty list is never asked for its front. A
    // failure ends this helper, not the test that called it.
    void Search(const std::vector<std::string>& paths) {
        ProcessInputList(settings_, paths);
        ASSERT_TRUE(settings_.Errors.empty()) << settings_.Errors.front();
    }

    // Replaces the dialog of the test, so a reference from an earlier call is dangling after the
    // next one. Without paths the dialog stands for a run that wrote neither a report nor a CSV
    // file.
    CDlgSearchResultsAction& Open(const std::string& reportPath = {}, const std::string& csvPath = {},
                                  QWidget* parent = nullptr) {
        // Destroyed before the next one is built. The assignment alone would build the new dialog
        // first, and it would then start up before the old one had written its placement.
        dialog_.reset();
        dialog_ = std::make_unique<CDlgSearchResultsAction>(settings_, reportPath, csvPath, parent);
        dialog_->show();
        // An expectation, not an assertion, because an assertion returns without a value and this
        // function has to return a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        return *dialog_;
    }

    static QTableView& List(QWidget& dialog) { return Child<QTableView>(dialog, "resultsList"); }

    // Reads the model, not the painted view, so rows scrolled out of sight are included too.
    static std::vector<ShownRow> Rows(QWidget& dialog) {
        const QAbstractItemModel& model = *List(dialog).model();
        std::vector<ShownRow> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            rows.push_back({model.index(row, 0).data().toString(), model.index(row, 1).data().toString(),
                            model.index(row, 2).data().toString()});
        }
        return rows;
    }

    static void ClickRow(QWidget& dialog, int row) {
        QTableView& list = List(dialog);
        // The rectangle is in the coordinates of the viewport, which is also the widget that
        // receives the mouse, so the click below is sent there and not to the table itself. A row
        // that does not exist has an invalid rectangle and is caught by the assertion.
        const QRect cell = list.visualRect(list.model()->index(row, 0));
        ASSERT_TRUE(cell.isValid()) << "row " << row;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), cell.center());
    }

    // Fires the action without opening a menu. The call comes back only after the command has run,
    // including the modal dialogs it shows, so a ModalPlayer that answers them has to exist before
    // the call.
    static void Trigger(QWidget& dialog, const char* action) { Child<QAction>(dialog, action).trigger(); }

    // Null while no document is open, so tests assert on it before they look into the view.
    host::DocumentView* Active() { return session_.documents.active(); }

    // Declared before dialog_, and so destroyed after it, because the dialog works on this block
    // for as long as it lives.
    CSearchSettings settings_;
    std::unique_ptr<CDlgSearchResultsAction> dialog_;
};

TEST_F(ResultsDialogTest, EveryRulesMatchesAreRowsInRuleOrderWithThePageAsCountedAndTheFileName) {
    const std::string path = InvoiceDocument();
    AddRule(u"invoice");
    AddRule(u"total");
    // Matching ignores case: this rule finds the same "invoice" as the first one, and its row
    // shows the text as it stands in the document. One match for each of the three rules makes the
    // total of 3.
    AddRule(u"INVOICE");
    Search({path});
    CDlgSearchResultsAction& dialog = Open();

    EXPECT_EQ(dialog.windowTitle(), "Search Results");
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(Child<QLabel>(dialog, "totalLabel").text(), "Total number of matches found: 3");
    const QAbstractItemModel& model = *List(dialog).model();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Text Match");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Page");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "File");
    // The two rules that match the same text give a row each, in rule order,
    // not in the order of the pages.
    EXPECT_EQ(Rows(dialog),
              (std::vector<ShownRow>{
                  {"invoice", "1", "a.pdf"}, {"total", "2", "a.pdf"}, {"invoice", "1", "a.pdf"}}));
    EXPECT_EQ(model.index(0, 2).data(Qt::ToolTipRole).toString().toStdString(), path);
    EXPECT_EQ(List(dialog).selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(List(dialog).selectionMode(), QAbstractItemView::SingleSelection);

    // The list keeps its own copy: a later run over the block changes no row.
    settings_.Rules.front().Results.clear();
    // The first rule had one result, now cleared. A list that read the block again would be down
    // to two rows.
    EXPECT_EQ(Rows(dialog).size(), 3u);
}

TEST_F(ResultsDialogTest, WithoutMatchesTheListIsEmptyAndThereIsNothingToCopyOrShow) {
    struct EmptyCase {
        const char* name;
        bool withRule;
    };
    for (const EmptyCase& test :
         {EmptyCase{"a rule that matched nothing", true}, EmptyCase{"no rules", false}}) {
        SCOPED_TRACE(test.name);
        // The cases share one settings block and one list of alerts, so both are emptied;
        // otherwise the rule of the first case would still be there in the case without rules.
        settings_.Rules.clear();
        alerts_.clear();
        if (test.withRule) {
            AddRule(u"nowhere");
        }
        Search({InvoiceDocument()});
        CDlgSearchResultsAction& dialog = Open();
        EXPECT_EQ(Child<QLabel>(dialog, "totalLabel").text(), "Total number of matches found: 0");
        EXPECT_EQ(List(dialog).model()->rowCount(), 0);

        Trigger(dialog, "copyFilesAction");
        // The alert is compared as the whole list, so the command has to say exactly this and
        // nothing else.
        EXPECT_EQ(alerts_, std::vector<std::string>{"There are no any search results to copy."});
        for (const char* button : {"bookmarkButton", "yellowButton", "redButton", "greenButton"}) {
            Click(dialog, button);
        }
        EXPECT_EQ(session_.documents.size(), 0u) << "no row selected, no document shown";
    }
}

TEST_F(ResultsDialogTest, AClickShowsTheMatchAsTheProfilesDisplaySettingsSay) {
    struct DisplayCase {
        const char* name;
        // Empty stands for a profile without a usable zoom; see how the loop writes it.
        std::optional<int> storedZoom;
        int showBookmarks;
        host::ZoomType zoomType;
        double zoom;  // only for ZoomType::Keep
        host::PageMode pageMode;
    };
    // A stored 0 means fit width and 1 fit page; other values are percentages, divided by 100 for
    // the viewer, so 150 becomes 1.5. Values outside the accepted range, here 5000, -40 and 3,
    // fall back to 100 %, which is 1.0, and not to fit width.
    const DisplayCase cases[] = {
        {"nothing stored: fit width", std::nullopt, 0, host::ZoomType::FitWidth, 0,
         host::PageMode::DocumentOnly},
        {"0: fit width", 0, 0, host::ZoomType::FitWidth, 0, host::PageMode::DocumentOnly},
        {"1: fit page", 1, 0, host::ZoomType::FitPage, 0, host::PageMode::DocumentOnly},
        {"5000 is no zoom: 100 %", 5000, 0, host::ZoomType::Keep, 1.0, host::PageMode::DocumentOnly},
        {"a negative zoom: 100 %", -40, 0, host::ZoomType::Keep, 1.0, host::PageMode::DocumentOnly},
        {"3 is too small a percentage: 100 %", 3, 0, host::ZoomType::Keep, 1.0, host::PageMode::DocumentOnly},
        {"150 % with the bookmarks panel", 150, 1, host::ZoomType::Keep, 1.5, host::PageMode::WithBookmarks},
    };
    const std::string path = InvoiceDocument();
    AddRule(u"invoice");
    AddRule(u"total");
    Search({path});
    for (const DisplayCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The dialog of the previous case goes first, so the profile is written while no dialog is
        // open and the next one starts with the values of this case.
        dialog_.reset();
        CProfile profile;
        // For the case without a zoom the entry gets text that is no number. It has to be read
        // like a missing entry and give fit width, unlike a number out of range, which gives 100
        // %.
        ASSERT_TRUE(test.storedZoom ? profile.WriteInt(kSection, "Zoom", *test.storedZoom)
                                    : profile.WriteString(kSection, "Zoom", "not a number"));
        ASSERT_TRUE(profile.WriteInt(kSection, "ShowBookmarks", test.showBookmarks));
        CDlgSearchResultsAction& dialog = Open();
        // Row 1 is the match of the second rule, "total" on the second page. The page has to
        // change from the first for it to be seen, so staying where the document opens would not
        // pass.
        ClickRow(dialog, 1);

        host::DocumentView* shown = Active();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(fs::path(shown->path()), fs::path(path));
        EXPECT_EQ(shown->currentPage(), 1);
        EXPECT_EQ(shown->selection().text, "total") << "the match is selected";
        EXPECT_EQ(shown->zoomType(), test.zoomType);
        // With the two fit types the factor depends on the size of the view, so it is compared
        // only when the zoom is a fixed one.
        if (test.zoomType == host::ZoomType::Keep) {
            EXPECT_DOUBLE_EQ(shown->zoom(), test.zoom);
        }
        EXPECT_EQ(shown->pageMode(), test.pageMode);
        EXPECT_FALSE(shown->dirty()) << "showing changes nothing";
        // Closed so that the next case opens the document anew; a view left open could still have
        // the zoom or panel of this case and hide that the next setting was not applied.
        session_.documents.Close(*shown);
    }
}

TEST_F(ResultsDialogTest, EachHighlightButtonMarksTheSelectedRowsMatchInItsColour) {
    struct HighlightCase {
        const char* button;
        // Row in the list and page index in the document, both from 0. The page follows from the
        // rule behind the row: row 0 is "invoice" on page 0, row 1 is "total" on page 1.
        int row;
        std::int32_t page;
        std::vector<double> rgb;
    };
    const HighlightCase cases[] = {
        {"yellowButton", 0, 0, {1, 1, 0}},
        {"redButton", 1, 1, {1, 0, 0}},
        {"greenButton", 0, 0, {0, 1, 0}},
    };
    const std::string path = InvoiceDocument();
    AddRule(u"invoice");
    AddRule(u"total");
    Search({path});
    CDlgSearchResultsAction& dialog = Open();
    // The first row is shown; the row highlighted is picked with the keys
    // afterwards, so a highlight of what was shown before would land on the
    // wrong page.
    ClickRow(dialog, 0);
    // Highlights add up over the cases, since they share one document. The expected counts for the
    // two pages run 1 and 0, then 1 and 1, then 2 and 1.
    std::vector<std::size_t> highlightsPerPage(2, 0);
    for (const HighlightCase& test : cases) {
        SCOPED_TRACE(test.button);
        List(dialog).setFocus();
        // Selects the row without a click, so the viewer still shows the earlier match when the
        // button is pressed. The button has to go to the selected row's match by itself.
        List(dialog).selectRow(test.row);
        Click(dialog, test.button);
        ++highlightsPerPage[static_cast<std::size_t>(test.page)];

        host::DocumentView* shown = Active();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->dirty()) << "an unsaved change of the document";
        EXPECT_EQ(shown->currentPage(), test.page);
        EXPECT_EQ(shown->selection().type, host::SelectionType::None) << "the selection is used up";
        // Both pages are counted, so a highlight that landed on the wrong page fails here even if
        // the right page got one too.
        for (std::int32_t page = 0; page < 2; ++page) {
            EXPECT_EQ(AnnotationsOf(*shown, page).size(), highlightsPerPage[static_cast<std::size_t>(page)])
                << "page " << page;
        }
        const std::vector<Annotation> annotations = AnnotationsOf(*shown, test.page);
        ASSERT_FALSE(annotations.empty());
        // The newest annotation is the last on its page. In the third case page 0 also holds the
        // yellow one from the first case, and only the last one is green.
        EXPECT_EQ(annotations.back().subtype, "Highlight");
        EXPECT_EQ(annotations.back().colour, test.rgb);
    }
    EXPECT_TRUE(alerts_.empty());
}

TEST_F(ResultsDialogTest, AFileGoneSinceTheRunMakesClickHighlightAndBookmarkDoNothing) {
    const std::string gone = InvoiceDocument("gone.pdf");
    const std::string other = InvoiceDocument("other.pdf");
    AddRule(u"invoice");
    Search({gone});
    // Removed only after the search, so the match is still in the list while the file behind it is
    // gone.
    fs::remove(gone);
    host::DocumentView& up = session_.documents.Open(other);
    // A zoom unlike any the dialog would set, so a change of the wrong document's view shows up in
    // the checks at the end.
    up.Zoom(host::ZoomType::Keep, 0.5);
    CDlgSearchResultsAction& dialog = Open();

    ClickRow(dialog, 0);
    for (const char* button : {"yellowButton", "redButton", "greenButton", "bookmarkButton"}) {
        Click(dialog, button);
    }
    // Compared by address: the document that was up has to remain the active one, and no second
    // one may have been opened for the missing file.
    ASSERT_EQ(Active(), &up);
    EXPECT_EQ(session_.documents.size(), 1u);
    EXPECT_FALSE(up.dirty()) << "the document that was up is neither highlighted nor bookmarked instead";
    EXPECT_TRUE(OutlineTitles(up).empty());
    EXPECT_TRUE(AnnotationsOf(up, 0).empty());
    EXPECT_DOUBLE_EQ(up.zoom(), 0.5);
    EXPECT_EQ(up.pageMode(), host::PageMode::DocumentOnly);
    EXPECT_TRUE(alerts_.empty()) << "silently";
}

TEST_F(ResultsDialogTest, TheBookmarkShowsItsMatchAt200PercentWithTheBookmarksPanelEvenWithFitPage) {
    CProfile profile;
    // 1 is fit page, as far from the bookmark's fixed 200 % as the settings allow to tell apart.
    // The assertion after the click makes sure the view really was in fit page before the bookmark
    // changed it.
    ASSERT_TRUE(profile.WriteInt(kSection, "Zoom", 1));
    const std::string path = InvoiceDocument();
    AddRule(u"invoice");
    AddRule(u"total");
    Search({path});
    CDlgSearchResultsAction& dialog = Open();
    ClickRow(dialog, 1);
    ASSERT_NE(Active(), nullptr);
    ASSERT_EQ(Active()->zoomType(), host::ZoomType::FitPage);

    Click(dialog, "bookmarkButton");
    host::DocumentView& shown = *Active();
    EXPECT_EQ(shown.currentPage(), 1);
    EXPECT_EQ(shown.zoomType(), host::ZoomType::Keep);
    EXPECT_DOUBLE_EQ(shown.zoom(), 2.0);
    EXPECT_EQ(shown.pageMode(), host::PageMode::WithBookmarks);
    EXPECT_EQ(OutlineTitles(shown), std::vector<std::string>{"total"}) << "named after the match";
    // The 200 % belong to the bookmark alone. If they went into the dialog's options, later clicks
    // on rows would no longer use fit page.
    EXPECT_EQ(dialog.DisplayOptions().zoom, 1) << "the display settings stay as they were";
}

// With the host's window up, as a person uses the list: the window is the
// dialog's parent and asks for folders.
class WithHostWindowTest : public ResultsDialogTest {
protected:
    // The window is built on the same open documents the dialog shows its matches in, so what a
    // click opens also appears in the window.
    void SetUp() override {
        ResultsDialogTest::SetUp();
        window_ = std::make_unique<host::window::MainWindow>(session_.documents);
        window_->resize(1000, 720);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    void TearDown() override {
        // The window owns the dialog shown over it.
        dialog_.reset();
        // Only after the dialog. A window that went first would delete its child dialog, and
        // dialog_ would then delete it a second time. The window in turn has to go before the base
        // class takes down the documents it shows.
        window_.reset();
        ResultsDialogTest::TearDown();
    }

    std::unique_ptr<host::window::MainWindow> window_;
};

class CopyMatchingFilesTest : public WithHostWindowTest {
protected:
    void SetUp() override {
        WithHostWindowTest::SetUp();
        // A folder of its own under the test's folder, so its listing holds only what was copied
        // or put there on purpose, not the source documents.
        destination_ = folder_.path() / "destination";
        fs::create_directories(destination_);
    }

    // Runs the command, answering the folder chooser with folder, or
    // cancelling it without one, and taking note of the message box that
    // tells the outcome; gives the titles of the dialogs seen.
    std::vector<std::string> CopyInto(CDlgSearchResultsAction& dialog,
                                      const std::optional<fs::path>& folder) {
        // The steps answer the dialogs in the order they appear, the chooser first and the message
        // box second. After a cancelled chooser no box comes, the second step stays unplayed and
        // the titles hold one entry.
        const ModalPlayer player({[&folder](QWidget& chooser) {
                                      if (folder) {
                                          AnswerFileDialog(chooser, *folder);
                                      } else {
                                          qobject_cast<QDialog*>(&chooser)->reject();
                                      }
                                  },
                                  [this](QWidget& box) {
                                      auto* message = qobject_cast<QMessageBox*>(&box);
                                      ASSERT_NE(message, nullptr);
                                      // The text goes into the same list as the other alerts, so
                                      // tests check the outcome in one place whichever way it was
                                      // shown.
                                      alerts_.push_back(message->text().toStdString());
                                      message->accept();
                                  }});
        Trigger(dialog, "copyFilesAction");
        return player.titles();
    }

    fs::path destination_;
};

TEST_F(CopyMatchingFilesTest, EachMatchingFileIsCopiedOnceUnderAFreeName) {
    // Three matches in a.pdf, one in b.pdf, whose name the folder already has.
    const std::string a = Document("a.pdf", {{"invoice 1", "invoice 2"}, {"invoice 3"}});
    const std::string b = Document("b.pdf", {{"invoice 4"}});
    // Written and searched as well, but without a match, so it must not turn up in the
    // destination.
    Document("c.pdf", {{"nothing here"}});
    AddRule(u"invoice");
    Search({a, b, (folder_.path() / "c.pdf").string()});
    // Three matches in a.pdf and one in b.pdf. Four matches against two files copied shows that
    // files are counted, not rows.
    ASSERT_EQ(settings_.MatchCount(), 4u);
    { std::ofstream(destination_ / "b.pdf") << "kept"; }
    CDlgSearchResultsAction& dialog = Open({}, {}, DialogParent());

    EXPECT_EQ(CopyInto(dialog, destination_),
              (std::vector<std::string>{"Select Destination Folder", "Lintel"}));
    EXPECT_EQ(alerts_, std::vector<std::string>{"Number of files copied: 2"});
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(destination_)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order. Once sorted, "b (1).pdf" stands before
    // "b.pdf", because a space sorts before a dot.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.pdf", "b (1).pdf", "b.pdf"}));
    EXPECT_EQ(ReadFile(destination_ / "a.pdf"), ReadFile(a));
    EXPECT_EQ(ReadFile(destination_ / "b (1).pdf"), ReadFile(b));
    EXPECT_EQ(ReadFile(destination_ / "b.pdf"), "kept") << "nothing in the folder is replaced";
}

TEST_F(CopyMatchingFilesTest, AFileThatCannotBeCopiedIsCountedAndACancelledChooserCopiesNothing) {
    const std::string a = InvoiceDocument("a.pdf");
    const std::string gone = InvoiceDocument("gone.pdf");
    AddRule(u"invoice");
    Search({a, gone});
    // Gone after the search, so one of the two matching files can be copied and the other cannot.
    fs::remove(gone);
    CDlgSearchResultsAction& dialog = Open({}, {}, DialogParent());

    // Only the chooser was seen. The alerts are still empty afterwards, so the second run below
    // can compare the whole list.
    EXPECT_EQ(CopyInto(dialog, std::nullopt).size(), 1u);
    EXPECT_TRUE(alerts_.empty()) << "cancelled: nothing said";
    EXPECT_TRUE(fs::is_empty(destination_));

    CopyInto(dialog, destination_);
    // A single message gives both counts, and the failure of one file does not keep the other from
    // being copied.
    EXPECT_EQ(alerts_, std::vector<std::string>{"1 file(s) failed to copy to destination folder.\n"
                                                "Only 1 file(s) copied successfully."});
    EXPECT_TRUE(fs::exists(destination_ / "a.pdf"));
    EXPECT_FALSE(fs::exists(destination_ / "gone.pdf"));
}

class SaveFlowsTest : public ResultsDialogTest {
protected:
    // Every test of this group starts with two matches: "invoice" on page 1 under rule 1,
    // "Invoices", and "total" on page 2 under rule 2, "Totals".
    void SetUp() override {
        ResultsDialogTest::SetUp();
        AddRule(u"invoice", u"Invoices");
        AddRule(u"total", u"Totals");
        Search({InvoiceDocument()});
    }

    // Answers the file choosers with path without showing one.
    void AnswerFilesWith(CDlgSearchResultsAction& dialog, const fs::path& path) {
        CFileQuestions answers;
        // The path is captured by value because the dialog keeps the function after this helper
        // has returned. Each question is noted before it is answered, so a test can check what
        // name was proposed.
        answers.saveFile = [this, path](QWidget*, const CFileQuestion& question) {
            asked_.push_back(question);
            return QString::fromStdString(path.string());
        };
        // Belongs to this one dialog; after another Open it has to be set again.
        dialog.SetFileQuestions(answers);
    }

    // The file the desktop was last asked to open; empty for none.
    static std::string Opened(const ui_test::UrlCatcher& urls) {
        // The last address is taken from all that this catcher has seen, so a test that repeats an
        // action needs a new catcher each time to tell a new opening from an old one.
        return urls.opened().isEmpty() ? std::string()
                                       : urls.opened().constLast().toLocalFile().toStdString();
    }

    std::vector<CFileQuestion> asked_;
};

TEST_F(SaveFlowsTest, SaveSearchReportWritesTheReportItChoseKeepsItInTheBlockAndOpensIt) {
    const ui_test::UrlCatcher urls;
    const fs::path chosen = folder_.path() / "mine.htm";
    CDlgSearchResultsAction& dialog = Open();
    QString proposed;
    QStringList filters;
    const ModalPlayer player({[&](QWidget& files) {
        auto& chooser = static_cast<QFileDialog&>(files);
        // Read before the answer is given, since selecting the chosen file replaces the proposed
        // name.
        proposed = chooser.selectedFiles().value(0);
        filters = chooser.nameFilters();
        AnswerFileDialog(files, chosen);
    }});
    // The link of a run that wrote no report saves one.
    QTest::mouseClick(&Child<CHyperLink>(dialog, "reportLink"), Qt::LeftButton);

    EXPECT_EQ(player.titles(), std::vector<std::string>{"Save As"});
    EXPECT_TRUE(proposed.endsWith("/Search Report.htm")) << proposed.toStdString();
    EXPECT_EQ(filters, QStringList{"Search Report (*.htm)"});
    // The chosen path is written back into the settings block the dialog was opened with, which is
    // what the second half of the test builds on.
    EXPECT_EQ(settings_.ReportFile, chosen.string());
    EXPECT_TRUE(alerts_.empty());
    const std::string report = ReadFile(chosen);
    EXPECT_NE(report.find("Lintel Text Search Report"), std::string::npos);
    EXPECT_NE(report.find("Totals"), std::string::npos);
    EXPECT_FALSE(settings_.CreateReport) << "the block asks for no report after its runs, as before";
    EXPECT_EQ(Opened(urls), chosen.string());

    // Next time the menu proposes the report the block keeps.
    const ModalPlayer again({[&](QWidget& files) {
        proposed = static_cast<QFileDialog&>(files).selectedFiles().value(0);
        // Cancelled on purpose: only the proposed name is of interest, and no second report is
        // written.
        static_cast<QFileDialog&>(files).reject();
    }});
    Trigger(dialog, "saveReportAction");
    EXPECT_EQ(proposed.toStdString(), chosen.string());
}

TEST_F(SaveFlowsTest, AReportThatCannotBeWrittenIsSaidAndNothingIsOpened) {
    const ui_test::UrlCatcher urls;
    // Appending is on, and the file there is no report of ours: it stays as it was.
    settings_.AppendReport = true;
    // The file exists before the save and has to come out unchanged, so a writer that empties the
    // file before it finds out that it cannot append would fail.
    const fs::path chosen = folder_.path() / "notes.htm";
    { std::ofstream(chosen) << "my own notes"; }
    CDlgSearchResultsAction& dialog = Open();
    AnswerFilesWith(dialog, chosen);
    Trigger(dialog, "saveReportAction");
    EXPECT_EQ(alerts_, std::vector<std::string>{"Error saving the report file."});
    EXPECT_EQ(ReadFile(chosen), "my own notes");
    EXPECT_TRUE(urls.opened().isEmpty());
}

TEST_F(SaveFlowsTest, TheExportWritesTheChosenFormIntoTheFileItOpens) {
    struct ExportCase {
        const char* name;
        const char* radio;
        bool openAfter;
        const char* chosen;
        const char* written;
        // Only the beginning of the file is compared with this, so a case can give just the header
        // or, for the lists, everything up to the last match.
        std::string content;
    };
    // The UTF-8 byte order mark; each of the written forms has to start with it.
    const std::string bom = "\xEF\xBB\xBF";
    const ExportCase cases[] = {
        {"a spreadsheet", "spreadsheetRadio", true, "matches.csv", "matches.csv",
         bom + "File,Page,Text,Left,Right,Top,Bottom,Rule Number,Rule Description\r\n"},
        {"a spreadsheet under another extension is written and opened as .csv", "spreadsheetRadio", true,
         "sheet.txt", "sheet.csv", bom + "File,Page,Text,"},
        {"an XML list, not opened", "plainTextRadio", false, "found.xml", "found.xml",
         bom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\ninvoice\r\ntotal\r\n</data>"},
        {"a plain list", "plainTextRadio", true, "found.txt", "found.txt", bom + "invoice\r\ntotal\r\n"},
    };
    settings_.AppendReport = false;
    settings_.OverwriteReport = true;
    CDlgSearchResultsAction& dialog = Open();
    // True from SetUp. Each case then stores its own choice here, and the next case expects the
    // format dialog to open with it.
    bool previousChoice = OpenExportedFiles();
    for (const ExportCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new catcher for each case, so the case that opens nothing is not given the file opened
        // by the case before.
        const ui_test::UrlCatcher urls;
        // Starts as the opposite of what is expected. If the format dialog never came up, the
        // value would stay wrong and the check below would fail instead of passing by chance.
        bool shownOpenAfter = !previousChoice;
        QStringList filters;
        const ModalPlayer player({[&](QWidget& format) {
                                      shownOpenAfter = ui_test::Checked(format, "openAfterCheck");
                                      Click(format, test.radio);
                                      Child<QCheckBox>(format, "openAfterCheck").setChecked(test.openAfter);
                                      ui_test::Ok(format);
                                  },
                                  [&](QWidget& files) {
                                      filters = static_cast<QFileDialog&>(files).nameFilters();
                                      AnswerFileDialog(files, folder_.path() / test.chosen);
                                  }});
        Trigger(dialog, "exportSpreadsheetAction");
        EXPECT_EQ(player.titles(), (std::vector<std::string>{"Select Output Format", "Save As"}));
        EXPECT_EQ(shownOpenAfter, previousChoice) << "the last choice is kept while the module is loaded";
        previousChoice = test.openAfter;
        // The file chooser offers 2 filters for the spreadsheet form and 4 for the plain one.
        EXPECT_EQ(filters.size(), std::string(test.radio) == "spreadsheetRadio" ? 2 : 4);
        EXPECT_TRUE(alerts_.empty());

        const fs::path written = folder_.path() / test.written;
        const std::string content = ReadFile(written);
        EXPECT_EQ(content.substr(0, test.content.size()), test.content);
        // Compared with the file written, not the one chosen: "sheet.txt" is saved as "sheet.csv",
        // and that is the path to be opened.
        EXPECT_EQ(Opened(urls), test.openAfter ? written.string() : std::string());
    }
    const std::string csv = ReadFile(folder_.path() / "matches.csv");
    // The columns start with file, page and text, so ",1,invoice," is the match on page 1. The
    // last two are rule number and description, so ",2,Totals" before the line end is the second
    // rule.
    EXPECT_NE(csv.find(",1,invoice,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2,total,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2,Totals\r\n"), std::string::npos) << csv;
}

TEST_F(SaveFlowsTest, AnExportThatCannotBeWrittenIsSaidAndOpensNothing) {
    const ui_test::UrlCatcher urls;
    CDlgSearchResultsAction& dialog = Open();
    // The folder "missing" does not exist, so writing fails in either form; the export must not
    // create the folder to get round it.
    const fs::path chosen = folder_.path() / "missing" / "results.csv";
    AnswerFilesWith(dialog, chosen);
    for (const char* radio : {"spreadsheetRadio", "plainTextRadio"}) {
        SCOPED_TRACE(radio);
        alerts_.clear();
        // Just one step: the file question is answered by AnswerFilesWith and shows no dialog, so
        // the format dialog is the only modal one, as the count of 1 played step confirms.
        const ModalPlayer player({[radio](QWidget& format) {
            Click(format, radio);
            ui_test::Ok(format);
        }});
        // The export link of a run that wrote no CSV file exports.
        QTest::mouseClick(&Child<CHyperLink>(dialog, "exportLink"), Qt::LeftButton);
        EXPECT_EQ(player.played(), 1u);
        EXPECT_EQ(alerts_, std::vector<std::string>{"Error saving the search results."});
        EXPECT_FALSE(fs::exists(chosen.parent_path()));
        EXPECT_TRUE(urls.opened().isEmpty());
    }
    ASSERT_EQ(asked_.size(), 2u);
    // The extension of the proposed name follows the form picked in the format dialog, not the
    // path given as an answer, which ends in .csv both times.
    EXPECT_EQ(asked_[0].proposed, "Search Results.csv");
    EXPECT_EQ(asked_[1].proposed, "Search Results.txt");
}

TEST_F(SaveFlowsTest, TheLinksOfFilesTheRunWroteOpenThem) {
    const ui_test::UrlCatcher urls;
    const std::string report = (folder_.path() / "run.htm").string();
    const std::string csv = (folder_.path() / "run.csv").string();
    CDlgSearchResultsAction& dialog = Open(report, csv);
    // No dialog is expected. Should one come up, it is cancelled so the test does not hang in it,
    // and its title makes the last check fail.
    const ModalPlayer player({[](QWidget& unexpected) { qobject_cast<QDialog*>(&unexpected)->reject(); }});
    struct LinkCase {
        const char* link;
        // A reference is enough, since both strings live until the end of the test.
        const std::string& target;
    };
    for (const LinkCase& test : {LinkCase{"reportLink", report}, LinkCase{"exportLink", csv}}) {
        SCOPED_TRACE(test.link);
        CHyperLink& link = Child<CHyperLink>(dialog, test.link);
        EXPECT_EQ(link.toolTip().toStdString(), test.target);
        QTest::mouseClick(&link, Qt::LeftButton);
        EXPECT_EQ(Opened(urls), test.target);
    }
    EXPECT_TRUE(player.titles().empty()) << "no file dialog";
    // The texts are those of links that save. Only the tooltip and what a click does tell that the
    // run has already written the files.
    EXPECT_EQ(Child<CHyperLink>(dialog, "reportLink").text(), "Save Search Report...");
    EXPECT_EQ(Child<CHyperLink>(dialog, "exportLink").text(), "Export Search Results...");
}

TEST_F(ResultsDialogTest, HowToUseThisToolOpensTheListsHelpTopic) {
    const ui_test::UrlCatcher urls;
    CDlgSearchResultsAction& dialog = Open();
    Trigger(dialog, "helpAction");
    // Asserted, so the first entry is not taken from an empty list.
    ASSERT_EQ(urls.opened().size(), 1);
    EXPECT_EQ(urls.opened().constFirst().fileName().toStdString(), "SearchResults.htm");
}

TEST_F(ResultsDialogTest, ViewSettingsKeepsTheChosenDisplayInTheProfileAndCancelKeepsNothing) {
    CProfile profile;
    // A zoom the list does not offer starts at its first item.
    ASSERT_TRUE(profile.WriteInt(kSection, "Zoom", 300));
    AddRule(u"total");
    Search({InvoiceDocument()});
    CDlgSearchResultsAction& dialog = Open();
    // The odd 300 is kept as the option in use; only the combo box, which has no such item, falls
    // back to its first entry.
    EXPECT_EQ(dialog.DisplayOptions(), (CDisplayOptions{300, false}));

    QString first;
    const ModalPlayer player({[&first](QWidget& settings) {
                                  auto& zoom = Child<QComboBox>(settings, "zoomCombo");
                                  first = zoom.currentText();
                                  zoom.setCurrentIndex(zoom.findText("200%"));
                                  // A click toggles the box. It starts cleared and is ticked here;
                                  // the same click in the second step clears it again, but that
                                  // step is cancelled and the option stays true.
                                  Click(settings, "showBookmarksCheck");
                                  ui_test::Ok(settings);
                              },
                              [&first](QWidget& settings) {
                                  auto& zoom = Child<QComboBox>(settings, "zoomCombo");
                                  first = zoom.currentText();
                                  zoom.setCurrentIndex(zoom.findText("50%"));
                                  Click(settings, "showBookmarksCheck");
                                  ui_test::Cancel(settings);
                              }});
    Trigger(dialog, "viewSettingsAction");
    EXPECT_EQ(first, "Fit Width");
    EXPECT_EQ(dialog.DisplayOptions(), (CDisplayOptions{200, true}));
    // Read through a new profile object, with -1 for a missing entry, so the check sees what was
    // stored and not a value remembered by the dialog.
    EXPECT_EQ(CProfile().GetInt(kSection, "Zoom", -1), 200);
    EXPECT_EQ(CProfile().GetInt(kSection, "ShowBookmarks", -1), 1);

    Trigger(dialog, "viewSettingsAction");
    EXPECT_EQ(player.titles(), (std::vector<std::string>{"Display Settings", "Display Settings"}));
    EXPECT_EQ(first, "200%") << "the dialog opens on the zoom in use";
    EXPECT_EQ(dialog.DisplayOptions(), (CDisplayOptions{200, true}));
    EXPECT_EQ(CProfile().GetInt(kSection, "Zoom", -1), 200);

    // The next list shows its matches so.
    CDlgSearchResultsAction& next = Open();
    ClickRow(next, 0);
    ASSERT_NE(Active(), nullptr);
    EXPECT_DOUBLE_EQ(Active()->zoom(), 2.0);
    EXPECT_EQ(Active()->pageMode(), host::PageMode::WithBookmarks);

    // Built directly, without the results list, just to have its picture taken with a percentage
    // and the bookmarks box set.
    CDisplaySettings shown(CDisplayOptions{125, true}, nullptr);
    Screenshot(shown, "display-settings");
}

TEST_F(ResultsDialogTest, CloseHidesTheDialogAndItsPlacementIsKeptForTheNextList) {
    AddRule(u"invoice");
    Search({InvoiceDocument()});
    CDlgSearchResultsAction& dialog = Open();
    dialog.resize(520, 610);
    // Taken from the dialog, not from the numbers asked for, because its layout may not allow
    // exactly 520 by 610.
    const QSize size = dialog.size();
    Click(dialog, "closeButton");
    // Closing only hides the dialog: the object still exists here and is destroyed by the reset
    // that follows.
    EXPECT_FALSE(dialog.isVisible());
    dialog_.reset();
    EXPECT_FALSE(CProfile().GetBytes(kSection, "WP").isEmpty());

    CDlgSearchResultsAction& next = Open();
    EXPECT_EQ(next.size(), size);
}

TEST_F(WithHostWindowTest, AHighlightedMatchShowsInTheHostsWindowBesideTheList) {
    const std::string path = Document("report.pdf", {{"Quarterly invoice summary", "invoice 42 paid in full"},
                                                     {"total 17 for the quarter"}});
    // Needs digits after the word, so "Quarterly invoice summary" gives no match for this rule,
    // and row 0 is "invoice 42" on the first page.
    AddRule(u"invoice \\d+");
    AddRule(u"total");
    // Finds "Quarterly" on the first page, as case is ignored, and "quarter" on the second.
    AddRule(u"quarter\\w*");
    Search({path});
    host::window::MainWindow& window = *window_;
    CDlgSearchResultsAction& dialog = Open({}, {}, DialogParent());
    EXPECT_EQ(dialog.parentWidget(), &window) << "over the host's window";
    dialog.resize(420, 420);
    Screenshot(dialog, "search-results");
    // Beside the page, as a person would put it to see both.
    dialog.move(window.frameGeometry().topLeft() + QPoint(window.width() - dialog.width() - 40, 110));

    ClickRow(dialog, 0);
    Click(dialog, "yellowButton");
    ASSERT_NE(window.ActivePane(), nullptr) << "the document is shown in the window";
    ASSERT_EQ(Active()->currentPage(), 0);
    ASSERT_EQ(AnnotationsOf(*Active(), 0).size(), 1u);

    // The window draws the page with its highlight: yellow pixels appear.
    QImage shot;
    // Counts in whatever picture shot holds at the time of the call, so the wait below can take a
    // new one and count again.
    const auto yellowPixels = [&shot] {
        int yellow = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor colour = shot.pixelColor(x, y);
                // Strong red and green with little blue. White paper also has strong red and
                // green, but its blue is as high, so it does not count.
                yellow += colour.red() > 200 && colour.green() > 200 && colour.blue() < 120 ? 1 : 0;
            }
        }
        return yellow;
    };
    // The page may be drawn some time after the click, so the window is grabbed again and again
    // for up to 20 seconds. More than 100 pixels are asked for, so a few stray ones do not pass.
    // The last grab stays in shot and is the one saved below.
    const bool drawn = QTest::qWaitFor(
        [&] {
            shot = window.grab().toImage();
            return yellowPixels() > 100;
        },
        20000);
    EXPECT_TRUE(drawn) << "no highlight drawn in the window";
    // The dialog is a window of its own: it is painted over the host's
    // where it stands, as a person sees the two.
    QPainter painter(&shot);
    // Both corners are in screen coordinates; their difference is the place of the dialog within
    // the picture of the window.
    painter.drawImage(dialog.frameGeometry().topLeft() - window.frameGeometry().topLeft(),
                      dialog.grab().toImage());
    // Painting has to be finished before the picture is saved, while the painter itself would live
    // to the end of the test.
    painter.end();
    EXPECT_TRUE(shot.save(QString(LINTEL_SCREENSHOT_DIR) + "/search-results-beside-window.png"));
}

}  // namespace
}  // namespace lintel
