/*
 * Drives a real main window through key, mouse, wheel and menu events, and through the tables a
 * plug-in calls, then compares what the widgets show with the state of the document's view. The
 * fixture writes a six-page book into a temporary folder and builds the window at the first
 * request, so a test can prepare menus beforehand. The window and the host tables work on the same
 * set of open documents, so a change made on one side should appear on the other. Page numbers in
 * calls count from 0, while the page box shows labels: index 2 reads "1".
 */
#include "platform/host/window/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/host/Session.h"
#include "platform/host/base/Host.h"
#include "platform/host/plugins/TableInstances.h"
#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/window/ApplicationProfile.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/ScopedEnvironment.h"

namespace {

namespace fs = std::filesystem;
using host::DocumentView;
using host::PageMode;
using host::ZoomType;
using host::window::DocumentPane;
using host::window::MainWindow;

// Where the line starts, in the page's user space: points, with y growing upwards. The drag test
// derives its mouse positions from these values.
constexpr double kLineX = 72;
constexpr double kLineY = 700;
constexpr double kFontSize = 12;
const std::string kLine = "Hello selectable world";

// Six pages labelled i, ii, 1, 2, 3, 4, each with one line of text, and an
// outline leading to the preface and both chapters.
fixtures::PdfBuilder Book() {
    fixtures::PdfBuilder builder;
    for (int page = 0; page < 6; ++page) {
        builder.AddPage().AddText({.x = kLineX, .y = kLineY, .size = kFontSize, .text = kLine});
    }
    builder.AddPageLabels({.startIndex = 0, .style = fixtures::LabelStyle::LowerRoman});
    // Numbering starts again at 1 here, so index 3 is labelled "2" although it is the fourth page.
    // The page box test needs labels and positions to disagree like this.
    builder.AddPageLabels({.startIndex = 2, .style = fixtures::LabelStyle::Decimal});
    builder.AddBookmark({.title = "Preface", .action = fixtures::GoToPage{0}});
    // Indices 1 and 5 have no bookmark of their own, which lets a test see which entry is marked
    // for a page between two targets.
    builder.AddBookmark({.title = "Chapter 1",
                         .action = fixtures::GoToPage{2},
                         .children = {{.title = "Section 1.1", .action = fixtures::GoToPage{3}}}});
    builder.AddBookmark({.title = "Chapter 2", .action = fixtures::GoToPage{4}});
    return builder;
}

// Waits, handling events, until the page cache holds a rendered page.
bool WaitForRenderedPages(const MainWindow& window) {
    // Gives false if nothing was cached within 20 seconds, so the caller has to check the result.
    return QTest::qWaitFor([&] { return window.pageCache().size() > 0; }, 20000);
}

class MainWindowTest : public ::testing::Test {
protected:
    // The configuration folder is redirected before a window can exist, so profiles are read and
    // written inside the temporary folder and not in the user's own settings.
    MainWindowTest() {
        environment_.Set("XDG_CONFIG_HOME", (folder_.path() / "config").string());
        book_ = folder_.Write("book.pdf", Book());
    }

    // Builds and shows the window at the first call and returns the same one afterwards. After
    // window_.reset() a further call would build a new one. The checks here are EXPECT because
    // ASSERT needs a function that returns void.
    MainWindow& Window() {
        if (window_ == nullptr) {
            window_ = std::make_unique<MainWindow>(documents_);
            window_->resize(900, 700);
            window_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        }
        return *window_;
    }

    DocumentPane& OpenBook() {
        EXPECT_TRUE(Window().OpenFile(QString::fromStdString(book_.string())));
        DocumentPane* pane = Window().ActivePane();
        EXPECT_NE(pane, nullptr);
        return *pane;
    }

    // Finds a descendant by type and object name, building the window if there is none yet. The
    // name is printed on failure, as the type alone would not tell which widget was absent.
    template <typename Widget>
    Widget& Child(const char* name) {
        auto* child = Window().findChild<Widget*>(name);
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }

    void TypeInto(QWidget& box, const QString& text) {
        // What was in the box is selected first, as a person would.
        if (auto* line = qobject_cast<QLineEdit*>(&box)) {
            line->selectAll();
        } else if (auto* combo = qobject_cast<QComboBox*>(&box)) {
            combo->lineEdit()->selectAll();
        }
        // The keys replace the selected text. For a widget that is neither a line edit nor a combo
        // box nothing is selected first, so they would add to what is there. Return then commits
        // the entry.
        QTest::keyClicks(&box, text);
        QTest::keyClick(&box, Qt::Key_Return);
    }

    // The top of the page as the pane shows it now, against the scroll position.
    static int PageTopOffset(DocumentPane& pane, int page) {
        // Zero means the page's top edge is exactly at the top of the view; a positive result
        // means it has been scrolled past. With the bar at 850 and the page starting at 800 the
        // result is 50.
        return pane.scrollArea().verticalScrollBar()->value() - pane.layout().PageRect(page).top();
    }

    // A point of page 0 in user space, in the strip's coordinates.
    static QPoint OnFirstPage(DocumentPane& pane, double x, double y) {
        // The conversion gives pixels from the page's own corner, so the page's place in the strip
        // is added. Fractions are cut off, which is why the drags below keep a margin of a point
        // or more.
        const host::DevicePoint device = host::UserToDevice(pane.layout().PlacementOf(0), {x, y});
        return pane.layout().PageRect(0).topLeft() + QPoint(int(device.x), int(device.y));
    }

    // Members are built in this order and destroyed in reverse: the session comes before the
    // reference to its documents and outlasts everything that uses it.
    host::Session session_;
    fixtures::TempFolder folder_;
    host::testing::ScopedEnvironment environment_;
    fs::path book_;
    // The session's, which the viewer's services work on too.
    host::OpenDocuments& documents_ = host::ViewerDocuments();
    // Declared last so that it is destroyed first, while the documents, the folder and the
    // redirected environment still exist.
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, OpensADocumentInATabWithItsOutlineAndPages) {
    DocumentPane& pane = OpenBook();
    EXPECT_EQ(Window().tabs().count(), 1);
    EXPECT_EQ(Window().tabs().tabText(0), "book.pdf");
    EXPECT_EQ(pane.view().pageCount(), 6);
    EXPECT_EQ(Child<QLineEdit>("pageBox").text(), "i");
    ASSERT_EQ(pane.bookmarks().model()->rowCount(), 3);
    const QModelIndex chapter = pane.bookmarks().model()->index(1, 0);
    EXPECT_EQ(chapter.data().toString(), "Chapter 1");
    // Section 1.1 is a child row, so it is looked up with the chapter as parent and does not count
    // among the three top rows.
    EXPECT_EQ(pane.bookmarks().model()->index(0, 0, chapter).data().toString(), "Section 1.1");
    EXPECT_TRUE(WaitForRenderedPages(Window()));

    // Another path to the same file brings its tab up again.
    const fs::path other = folder_.path() / "." / "book.pdf";
    // The added "." makes the text of the path differ while the file is the same. Comparing plain
    // strings would open a second tab and a second document.
    EXPECT_TRUE(Window().OpenFile(QString::fromStdString(other.string())));
    EXPECT_EQ(Window().tabs().count(), 1);
    EXPECT_EQ(documents_.size(), 1u);
    EXPECT_EQ(Window().RecentFiles().value(0), QString::fromStdString(book_.string()));
}

TEST_F(MainWindowTest, ClickingABookmarkShowsItsPage) {
    DocumentPane& pane = OpenBook();
    // The bookmarks have to be on show before a row can have a place to click.
    pane.SetPageMode(PageMode::WithBookmarks);
    const QModelIndex section = pane.bookmarks().model()->index(0, 0, pane.bookmarks().model()->index(1, 0));
    // The section lies under a chapter that may be closed. Scrolling to it opens its parents and
    // brings the row into view; a row inside a closed parent has an empty rectangle, and the click
    // would miss.
    pane.bookmarks().scrollTo(section);
    QTest::mouseClick(pane.bookmarks().viewport(), Qt::LeftButton, {},
                      pane.bookmarks().visualRect(section).center());
    EXPECT_EQ(pane.view().currentPage(), 3);
    EXPECT_EQ(PageTopOffset(pane, 3), 0);
    EXPECT_EQ(Child<QLineEdit>("pageBox").text(), "2");
}

TEST_F(MainWindowTest, ThePageBoxTakesLabelsAndNumbers) {
    DocumentPane& pane = OpenBook();
    // A fixed zoom keeps the page size independent of the window. The scroll bar stops at the end
    // of the strip, so the last page can reach the top only if it is tall enough to fill the view.
    pane.SetZoom(ZoomType::Keep, 1);
    // The rows run in order on one pane. The three refused entries at the end therefore stay on
    // index 2, where " 1 " led, and keep Chapter 1 marked. Spaces around an entry are ignored.
    const struct {
        QString typed;
        int page;  // -1: stays where it was
        QString shown;
        // The bookmark marked as the part of the document shown.
        QString part;
    } cases[] = {
        {"ii", 1, "ii", "Preface"},
        // A label wins over the number it also is.
        {"3", 4, "3", "Chapter 2"},
        // No page is labelled 6, but the sixth page is there.
        {"6", 5, "4", "Chapter 2"},
        {" 2", 3, "2", "Section 1.1"},
        {" 1 ", 2, "1", "Chapter 1"},
        {"iv", -1, "", "Chapter 1"},
        {"0", -1, "", "Chapter 1"},
        {"7", -1, "", "Chapter 1"},
    };
    for (const auto& step : cases) {
        // Read before typing, since a refused entry is checked against the page shown until then.
        const int before = pane.view().currentPage();
        TypeInto(Child<QLineEdit>("pageBox"), step.typed);
        const int expected = step.page >= 0 ? step.page : before;
        EXPECT_EQ(pane.view().currentPage(), expected) << step.typed.toStdString();
        EXPECT_EQ(PageTopOffset(pane, expected), 0) << step.typed.toStdString();
        // A refused entry does not stay in the box: after "iv" on index 2 it reads "1" again.
        EXPECT_EQ(Child<QLineEdit>("pageBox").text(), step.page >= 0 ? step.shown : pane.PageLabel(before))
            << step.typed.toStdString();
        // The mark belongs to the last bookmark at or before the page. Index 1 has none of its
        // own, so it counts as part of the Preface, and index 5 as part of Chapter 2.
        EXPECT_EQ(pane.bookmarks().currentIndex().data().toString(), step.part) << step.typed.toStdString();
    }
}

TEST_F(MainWindowTest, ZoomsToPercentagesAndFits) {
    DocumentPane& pane = OpenBook();
    const QWidget& viewport = *pane.scrollArea().viewport();
    const int gap = host::window::PageLayout::kGap;
    // Order matters here too: "5000%" is refused, and what shows this is that the Fit Page of the
    // row before it stays in force. A number without a percent sign is still a percentage.
    const struct {
        QString typed;
        ZoomType type;
        double zoom;  // 0: what fits
    } cases[] = {
        {"200%", ZoomType::Keep, 2},          {"50", ZoomType::Keep, 0.5},
        {"Fit Width", ZoomType::FitWidth, 0}, {"Fit Page", ZoomType::FitPage, 0},
        {"5000%", ZoomType::FitPage, 0},
    };
    for (const auto& step : cases) {
        TypeInto(Child<QComboBox>("zoomBox"), step.typed);
        EXPECT_EQ(pane.view().zoomType(), step.type) << step.typed.toStdString();
        // Taken after the entry, because a new zoom lays the pages out afresh.
        const QRect page = pane.layout().PageRect(0);
        if (step.zoom > 0) {
            EXPECT_DOUBLE_EQ(pane.view().zoom(), step.zoom) << step.typed.toStdString();
            // The page is 612 points wide, so 200% gives 1224 pixels and 50% gives 306. One pixel
            // is allowed for rounding.
            EXPECT_NEAR(page.width(), 612 * step.zoom, 1) << step.typed.toStdString();
        } else if (step.type == ZoomType::FitWidth) {
            // One gap is left on each side. The viewport is measured now, as its width can change
            // when scroll bars come or go.
            EXPECT_NEAR(page.width(), viewport.width() - 2 * gap, 2);
            EXPECT_LE(pane.strip().width(), viewport.width());
        } else {
            // In this window the height is the tighter side, so the page fills it, and the width
            // merely has to fit.
            EXPECT_NEAR(page.height(), viewport.height() - 2 * gap, 2);
            EXPECT_LE(page.width(), viewport.width() - 2 * gap + 1);
        }
    }

    // Ctrl+wheel zooms in steps; the wheel alone scrolls.
    TypeInto(Child<QComboBox>("zoomBox"), "100%");
    const auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        // An angle of 120 is one notch of an ordinary wheel, here turned away from the user. The
        // event goes straight to the strip and has been handled when sendEvent returns.
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), {}, {0, 120}, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&pane.strip(), &event);
    };
    wheel(Qt::ControlModifier);
    // One notch multiplies the zoom by 1.2, and the box follows with the rounded percentage.
    EXPECT_DOUBLE_EQ(pane.view().zoom(), 1.2);
    EXPECT_EQ(Child<QComboBox>("zoomBox").currentText(), "120%");
    wheel(Qt::NoModifier);
    EXPECT_DOUBLE_EQ(pane.view().zoom(), 1.2);
}

TEST_F(MainWindowTest, DraggingSelectsTheWordsAndCtrlCCopiesThem) {
    DocumentPane& pane = OpenBook();
    pane.SetZoom(ZoomType::Keep, 1);
    // The x at which the text after the given beginning starts, from the font's own widths.
    // wordX("Hello ") is the left edge of "selectable".
    const auto wordX = [](const std::string& before) {
        return kLineX + fixtures::TextWidth(fixtures::StandardFont::Helvetica, kFontSize, before);
    };
    // The drag runs from y 712 to 697, from above the letters to just below the baseline, so its
    // box covers the line's full height.
    const double top = kLineY + kFontSize;
    const double bottom = kLineY - 3;
    // The ends lie a little outside the words wanted. The first drag starts one point before
    // "selectable", inside the space, so "Hello" must not be caught.
    const struct {
        double fromX;
        double toX;
        std::string selected;
    } drags[] = {
        {wordX("Hello ") - 1, wordX("Hello selectable") + 1, "selectable"},
        {kLineX - 5, wordX(kLine) + 5, kLine},
        // Dragged right to left, the same words.
        {wordX(kLine) + 5, wordX("Hello ") - 1, "selectable world"},
        // Below the text: nothing.
        {kLineX, wordX(kLine), ""},
    };
    QWidget& strip = pane.strip();
    for (const auto& drag : drags) {
        // An empty expectation also picks where to drag: from y 600 to 500, well clear of the line
        // at 700.
        const bool belowText = drag.selected.empty();
        const QPoint from = OnFirstPage(pane, drag.fromX, belowText ? kLineY - 100 : top);
        const QPoint to = OnFirstPage(pane, drag.toX, belowText ? kLineY - 200 : bottom);
        QTest::mousePress(&strip, Qt::LeftButton, {}, from);
        QTest::mouseMove(&strip, to);
        QTest::mouseRelease(&strip, Qt::LeftButton, {}, to);
        EXPECT_EQ(pane.view().selection().text, drag.selected);
        EXPECT_EQ(pane.view().selection().empty(), belowText);
    }

    // Known text goes in first, so that the final check can pass only if the copy really replaced
    // it.
    QApplication::clipboard()->setText("before");
    QTest::mousePress(&strip, Qt::LeftButton, {}, OnFirstPage(pane, kLineX - 5, top));
    // There is no move in between: the release position alone has to complete the selection.
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, OnFirstPage(pane, wordX("Hello") + 1, bottom));
    ASSERT_EQ(pane.view().selection().text, "Hello");
    Window().activateWindow();
    // Shortcuts are matched in the active window, so the key press has to wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    QTest::keyClick(&strip, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Hello");
}

// Handed to the procedure as a bare pointer, so it must outlive each run of an item that refers to
// it. Two items can share one state, and then runs counts both.
struct PlugInItemState {
    host::OpenDocuments* documents = nullptr;
    int runs = 0;
    // A file the procedure opens first, when not empty.
    std::string open;
};

// What a plug-in's menu procedure does: it moves the active view, in a file
// it opened itself with none of the window's services.
void ShowThirdPage(void* data) {
    auto& state = *static_cast<PlugInItemState*>(data);
    ++state.runs;
    if (!state.open.empty()) {
        state.documents->Open(state.open);
    }
    // Asked for after the optional Open, so the file just opened is the one that moves. Index 2 is
    // the page labelled "1". Some document must be open by now.
    state.documents->active()->GoToPage(2);
}

// The name becomes the object name of the window's action, by which the test finds it; the title
// becomes its text.
std::shared_ptr<host::MenuItemNode> PlugInItem(const std::string& title, const std::string& name,
                                               PlugInItemState& state) {
    auto item = std::make_shared<host::MenuItemNode>();
    item->title = title;
    item->name = name;
    item->execute = ShowThirdPage;
    item->data = &state;
    return item;
}

TEST_F(MainWindowTest, APlugInsMenuItemRunsItsProcedureAndTheWindowShowsWhatItDid) {
    PlugInItemState state;
    state.documents = &documents_;
    // Inserted before OpenBook builds the window, so this item is there when the menus are first
    // made.
    host::Menubar()
        .FindMenu("Extensions")
        ->Insert(PlugInItem("Go to Chapter 1", "Test:GoToChapter", state), -1);
    DocumentPane& pane = OpenBook();

    auto& menu = Child<QMenu>("Extensions");
    // The menu is found under the host's name for it, while the user sees a different title.
    EXPECT_EQ(menu.title(), "Plug-ins");
    auto* action = Window().menuBar()->findChild<QAction*>("Test:GoToChapter");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Go to Chapter 1");
    action->trigger();
    EXPECT_EQ(state.runs, 1);
    // The procedure told the window nothing, so the box and the scroll position show that the
    // window caught up by itself after the action.
    EXPECT_EQ(Child<QLineEdit>("pageBox").text(), "1");
    EXPECT_EQ(PageTopOffset(pane, 2), 0);

    // An item added once the window is up shows when its menu opens; the
    // file it opens gets a tab.
    host::Menubar().FindMenu("Extensions")->Insert(PlugInItem("Later", "Test:Later", state), -1);
    state.open = folder_.Write("other.pdf", Book()).string();
    // Emitted by hand, which lets the menu take in new items without being popped up.
    emit menu.aboutToShow();
    QAction* later = nullptr;
    for (QAction* candidate : menu.actions()) {
        if (candidate->objectName() == "Test:Later") {
            later = candidate;
        }
    }
    ASSERT_NE(later, nullptr);
    later->trigger();
    // Both items share the state: one run from the first and one from this.
    EXPECT_EQ(state.runs, 2);
    ASSERT_EQ(Window().tabs().count(), 2);
    EXPECT_EQ(Window().tabs().tabText(Window().tabs().currentIndex()), "other.pdf");
    EXPECT_EQ(Child<QLineEdit>("pageBox").text(), "1");
    EXPECT_EQ(PageTopOffset(*Window().ActivePane(), 2), 0);
}

// Gives a path back to the table that made it, even when a failed ASSERT leaves the test early.
// unique_ptr does not call it for a null path.
struct PathReleaser {
    void operator()(sdk::Path path) const { host::SupportTableInstance().PathRelease(path); }
};

// What a plug-in does outside a menu item, as when the user picks a match
// in its results: it opens a file in the viewer, or moves a view that is
// not the one in front.
TEST_F(MainWindowTest, AViewAPlugInOpensOrMovesComesUpDrawnAsItsModelIs) {
    DocumentPane& first = OpenBook();
    const sdk::ViewerTable& viewer = host::ViewerTableInstance();
    // Taken while the book is still the active document; once the other file is open, the same
    // call would no longer give this view.
    const sdk::DocView firstView = viewer.GetActiveDocView();
    const fs::path other = folder_.Write("other.pdf", Book());
    const std::unique_ptr<sdk::PathRecord, PathReleaser> path(
        host::SupportTableInstance().PathFromText(other.c_str()));

    const sdk::DocView opened = viewer.OpenFileInViewer(path.get());
    ASSERT_EQ(Window().tabs().count(), 2);
    EXPECT_EQ(Window().tabs().tabText(1), "other.pdf");
    EXPECT_EQ(Window().tabs().currentIndex(), 1);
    const sdk::PageView openedPage = viewer.DocViewGetPageView(opened);
    viewer.PageViewGoTo(openedPage, 4);
    // Index 4 carries the label "3".
    EXPECT_EQ(Child<QLineEdit>("pageBox").text(), "3");
    EXPECT_EQ(PageTopOffset(*Window().ActivePane(), 4), 0);

    // Changes inside an operation are drawn once it ends.
    const sdk::PageView firstPage = viewer.DocViewGetPageView(firstView);
    viewer.PageViewBeginOperation(firstPage);
    viewer.PageViewGoTo(firstPage, 3);
    viewer.DocViewSetPageMode(firstView, sdk::kPageModeWithBookmarks);
    // The moves so far concern the book, yet the other file's tab is still in front: nothing comes
    // up until the operation ends.
    EXPECT_EQ(Window().tabs().currentIndex(), 1);
    viewer.PageViewEndOperation(firstPage);
    EXPECT_EQ(Window().ActivePane(), &first);
    EXPECT_EQ(Child<QLineEdit>("pageBox").text(), "2");
    EXPECT_EQ(PageTopOffset(first, 3), 0);
    // The page mode was set within the same operation, so the bookmarks must appear along with the
    // move. A width above zero shows that they were also given room.
    EXPECT_FALSE(first.bookmarks().isHidden());
    EXPECT_GT(first.bookmarks().width(), 0);
}

TEST_F(MainWindowTest, AlertsAreMessageBoxesWhileTheWindowIsUp) {
    // Called for its effect: the alerts become message boxes once the window exists.
    Window();
    // An alert blocks until it is answered, so the answer is queued beforehand. The timer fires
    // inside the box's own event loop, notes the text and clicks the button. The string is held by
    // reference and must still exist then.
    const auto answerWith = [](QMessageBox::StandardButton button, QString& text) {
        QTimer::singleShot(0, [button, &text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                text = box->text();
                box->button(button)->click();
            }
        });
    };
    QString shown;
    answerWith(QMessageBox::Ok, shown);
    host::ViewerState().alertNote("3 matches");
    EXPECT_EQ(shown, "3 matches");
    const struct {
        QMessageBox::StandardButton button;
        bool answer;
    } questions[] = {{QMessageBox::Yes, true}, {QMessageBox::No, false}};
    for (const auto& question : questions) {
        answerWith(question.button, shown);
        EXPECT_EQ(host::ViewerState().alertConfirm("Go on?"), question.answer);
        EXPECT_EQ(shown, "Go on?");
    }
    // The window takes its alert functions with it; left behind, they would call into a window
    // that is gone.
    window_.reset();
    EXPECT_FALSE(host::ViewerState().alertNote);
    EXPECT_FALSE(host::ViewerState().alertConfirm);
}

TEST_F(MainWindowTest, TheHostProfileKeepsTheGeometryInItsIniFile) {
    // A size other than the 900 by 700 the fixture gives, so a restored size cannot be mistaken
    // for it.
    Window().resize(640, 480);
    Window().close();
    const QString path = host::window::ProfilePath(host::window::kHostProfile);
    EXPECT_EQ(path.toStdString(), (folder_.path() / "config" / "Orrery" / "LintelHost.ini").string());
    // The file is there after closing, before the window is destroyed.
    ASSERT_TRUE(fs::exists(path.toStdString()));
    window_.reset();
    // Built directly and not through Window(), which would resize it. Its size can then come from
    // the profile.
    const MainWindow again(documents_);
    EXPECT_EQ(again.size(), QSize(640, 480));
}

// Where a word of the document is, for a highlight over it.
struct FoundWord {
    int page = -1;
    host::UserQuad quad;
};

// Gives the first whole-word match from firstPage on. It walks the list of words and the joined
// text in step, taking the nth piece between spaces as the nth word. In "Hello selectable world"
// the pieces start at 0, 6 and 17.
FoundWord FindWord(DocumentView& view, const std::string& word, int firstPage) {
    for (int page = firstPage; page < view.pageCount(); ++page) {
        // A box far larger than a page, so that all of its words are selected.
        const host::TextSelection all = host::SelectWordsInBox(view.document(), page, {-1e5, -1e5, 1e5, 1e5});
        std::size_t start = 0;
        for (const host::SelectedWord& selected : all.words) {
            const std::size_t end = all.text.find(' ', start);
            if (all.text.substr(start, end - start) == word) {
                return {page, selected.quad};
            }
            // After the last word start stays at the text's length, where substr gives an empty
            // string; one further and it would throw. For that last word the length is huge, and
            // substr cuts it to what remains.
            start = end == std::string::npos ? all.text.size() : end + 1;
        }
    }
    return {};
}

// A real manual when one is installed, else the fixture's book.
TEST_F(MainWindowTest, ScreenshotOfADocumentWithAHighlightAndItsBookmarks) {
#ifdef LINTEL_R_FAQ
    const QString file = LINTEL_R_FAQ;
    const std::string word = "GNU";
    const int firstPage = 2;
#else
    const QString file = QString::fromStdString(book_.string());
    const std::string word = "selectable";
    // The search starts after the first page, so the view has to move to show the match.
    const int firstPage = 1;
#endif
    Window().resize(1100, 800);
    ASSERT_TRUE(Window().OpenFile(file));
    DocumentPane& pane = *Window().ActivePane();
    pane.SetPageMode(PageMode::WithBookmarks);
    const FoundWord found = FindWord(pane.view(), word, firstPage);
    ASSERT_GE(found.page, 0) << word;
    const host::UserQuad& quad = found.quad;
    // The upright box around the four corners. User space grows upwards, so the top is the larger
    // y.
    const double left = std::min({quad.tl.x, quad.bl.x});
    const double right = std::max({quad.tr.x, quad.br.x});
    const double top = std::max({quad.tl.y, quad.tr.y});
    const double bottom = std::min({quad.bl.y, quad.br.y});

    // What a plug-in marking a match does: a highlight as an unsaved change.
    host::AnnotationSpec highlight;
    highlight.subtype = "Highlight";
    highlight.colour = {1, 1, 0};
    highlight.rect = {left, top, right, bottom};
    // The corners go in as top left, top right, bottom left, bottom right, not round the outline.
    highlight.quadPoints = {quad.tl.x, quad.tl.y, quad.tr.x, quad.tr.y,
                            quad.bl.x, quad.bl.y, quad.br.x, quad.br.y};
    pane.view().AddAnnotation(found.page, highlight);
    // Page and zoom are set before the scroll, because placement() below is that of the page and
    // zoom in force when it is called.
    pane.view().GoToPage(found.page);
    pane.view().Zoom(ZoomType::Keep, 1.25);
    pane.view().ScrollToDeviceBox(host::UserBoxToDevice(pane.view().placement(), {left, bottom, right, top}),
                                  120);
    // The calls above went to the view directly, so the window is told to catch up. The word's
    // place is worked out after this, from the updated layout.
    Window().ShowModelChanges();

    // Drawn from the document with its change: the word's box is mostly
    // yellow, its letters darker.
    const host::DeviceBox box =
        host::UserBoxToDevice(pane.layout().PlacementOf(found.page), {left, bottom, right, top});
    // Widened to whole pixels and then moved from the page's corner to its place in the strip.
    const QRect wordInStrip = QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top)
                                  .toAlignedRect()
                                  .translated(pane.layout().PageRect(found.page).topLeft());
    QImage shot;
    // The share of yellow pixels in the word's box, measured on whatever shot holds at the time of
    // the call.
    const auto yellowShare = [&] {
        // A grab is measured in device pixels and widgets in logical ones. At a ratio of 2, a word
        // 60 by 12 covers 120 by 24 in the image.
        const QRect onShot(pane.strip().mapTo(&Window(), wordInStrip.topLeft()) * shot.devicePixelRatio(),
                           wordInStrip.size() * shot.devicePixelRatio());
        int yellow = 0;
        for (int y = onShot.top(); y <= onShot.bottom(); ++y) {
            for (int x = onShot.left(); x <= onShot.right(); ++x) {
                const QColor colour = shot.pixelColor(x, y);
                // White paper fails on its blue and dark letters on their red and green, so what
                // counts is the highlight between the letters.
                yellow += colour.red() > 200 && colour.green() > 200 && colour.blue() < 120 ? 1 : 0;
            }
        }
        return double(yellow) / std::max(1, onShot.width() * onShot.height());
    };
    // The page may not be drawn yet, so fresh grabs are taken until the yellow passes 30 percent
    // or 20 seconds are over.
    const bool highlighted = QTest::qWaitFor(
        [&] {
            shot = Window().grab().toImage();
            return yellowShare() > 0.3;
        },
        20000);
    // Saved before the check, so a failed run leaves its last grab to look at.
    shot.save(QString(LINTEL_SCREENSHOT_DIR) + "/main-window.png");
    EXPECT_TRUE(highlighted) << "no highlight at the word in " LINTEL_SCREENSHOT_DIR "/main-window.png";
}

}  // namespace
