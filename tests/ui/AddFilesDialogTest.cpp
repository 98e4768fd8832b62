// "Select Input Files" played by a user: files and folders added through
// their choosers, each path once, the folders the choosers start in kept in
// the profile, the selection where the user left it after every change, and
// a list of many thousands of files.
#include "plugin/ui/DlgAddFiles.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/viewer/ViewerWindow.h"
#include "plugin/ui/IconButton.h"
#include "plugin/ui/Profile.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

using ui_test::BoxButton;
using ui_test::Child;
using ui_test::Click;

using Paths = std::vector<std::string>;

// The host's window as far as the folder chooser goes: it answers with the
// folder a test gave and remembers what it was asked.
class FolderAnsweringWindow final : public host::ViewerWindow {
public:
    // Records the title and start folder as "title|start", so that one string comparison covers
    // both. The call returns at once without showing a window.
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start) override {
        asked.push_back(title + "|" + start);
        return answer;
    }
    bool ModalWindowIsOpen() const override { return false; }
    void* ParentWindow() const override { return nullptr; }
    void ShowView(host::DocumentView&) override {}

    // Stays in force until a test changes it, so repeated clicks get the same folder. No value
    // stands for a chooser that was cancelled.
    std::optional<std::string> answer;
    std::vector<std::string> asked;
};

class AddFilesDialogTest : public ui_test::DialogTest {
protected:
    // The next answer of the file chooser; every start folder it was given.
    struct FileChoices {
        // An empty list stands for a cancelled chooser.
        QStringList next;
        QStringList startFolders;
    };

    // The chooser keeps a reference to choices, so choices must still exist whenever the dialog
    // asks for files. Each test can therefore change the next answer without installing a new
    // chooser.
    static void AnswerFiles(CDlgAddFiles& dialog, FileChoices& choices) {
        dialog.SetFileChooser([&choices](QWidget*, const QString& start) {
            choices.startFolders.push_back(start);
            return choices.next;
        });
    }

    static void AddFiles(CDlgAddFiles& dialog, FileChoices& choices, const QStringList& files) {
        // Set before the click, because the chooser runs and takes its answer while the click is
        // being handled.
        choices.next = files;
        Click(dialog, "addFilesButton");
    }

    static QListView& List(CDlgAddFiles& dialog) { return Child<QListView>(dialog, "pathList"); }

    static std::vector<int> SelectedRows(CDlgAddFiles& dialog) {
        std::vector<int> rows;
        for (const QModelIndex& index : List(dialog).selectionModel()->selectedRows()) {
            rows.push_back(index.row());
        }
        // The selection model does not promise any order, so the rows are sorted to make the
        // comparisons independent of how they were selected.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static void ClickRow(CDlgAddFiles& dialog, int row, Qt::KeyboardModifiers modifiers = {}) {
        QListView& list = List(dialog);
        const QModelIndex index = list.model()->index(row, 0);
        // A row outside the visible part has no place that can be clicked, so the list scrolls
        // first. visualRect gives viewport coordinates, which is why the click goes to the
        // viewport and not to the list itself.
        list.scrollTo(index);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualRect(index).center());
    }

    static QString Counter(CDlgAddFiles& dialog) { return Child<QLabel>(dialog, "counterLabel").text(); }
    static bool OkEnabled(CDlgAddFiles& dialog) {
        return BoxButton(dialog, QDialogButtonBox::Ok).isEnabled();
    }
    static bool RemoveEnabled(CDlgAddFiles& dialog) {
        return Child<QWidget>(dialog, "removeButton").isEnabled();
    }
};

// OK depends on the list having paths, and Remove on rows being selected. A new dialog has
// neither.
TEST_F(AddFilesDialogTest, WithoutPathsOkIsDisabledAndTheCounterSaysNone) {
    CDlgAddFiles dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Select Input Files");
    EXPECT_EQ(Child<CIconButton>(dialog, "addFilesButton").text(), "  Add Files...");
    EXPECT_EQ(Counter(dialog), "0 file(s) have been selected for processing.");
    EXPECT_FALSE(OkEnabled(dialog));
    EXPECT_FALSE(RemoveEnabled(dialog));
    EXPECT_TRUE(dialog.Paths().empty());
}

TEST_F(AddFilesDialogTest, EachFileIsListedOnceInTheOrderAdded) {
    CDlgAddFiles dialog(nullptr);
    FileChoices choices;
    AnswerFiles(dialog, choices);
    dialog.show();

    // The duplicate is inside a single choice here, and the next call repeats a path from an
    // earlier one. In both cases the first occurrence keeps its place, giving b, a, c.
    AddFiles(dialog, choices, {"/in/b.pdf", "/in/a.pdf", "/in/b.pdf"});
    AddFiles(dialog, choices, {"/in/c.pdf", "/in/a.pdf"});
    // File names that differ in letter case are different files.
    AddFiles(dialog, choices, {"/in/A.PDF"});
    // A cancelled choice changes neither the list nor the counter.
    AddFiles(dialog, choices, {});

    EXPECT_EQ(dialog.Paths(), (Paths{"/in/b.pdf", "/in/a.pdf", "/in/c.pdf", "/in/A.PDF"}));
    EXPECT_EQ(Counter(dialog), "4 file(s) have been selected for processing.");
    EXPECT_TRUE(OkEnabled(dialog));
    Screenshot(dialog, "AddFiles");
}

TEST_F(AddFilesDialogTest, TheFileChooserStartsWhereTheLastChoiceCameFrom) {
    FileChoices choices;
    {
        CDlgAddFiles dialog(nullptr);
        AnswerFiles(dialog, choices);
        dialog.show();
        // The files come from two folders, and the folder of the first one is remembered. The
        // cancelled choice that follows must not overwrite it.
        AddFiles(dialog, choices, {"/data/scans/one.pdf", "/data/other/two.pdf"});
        AddFiles(dialog, choices, {});
    }
    // A second dialog shares no state with the first except the profile, so its start folder
    // proves that the value was stored there.
    CDlgAddFiles later(nullptr);
    AnswerFiles(later, choices);
    later.show();
    AddFiles(later, choices, {});
    // The first start folder is empty because nothing was stored yet. The next two are the same
    // folder, with its trailing slash.
    EXPECT_EQ(choices.startFolders, (QStringList{"", "/data/scans/", "/data/scans/"}));
    // The default "none" differs from an empty string, so a missing entry cannot be mistaken for a
    // stored empty one.
    EXPECT_EQ(CProfile().GetString("AddFiles", "AddFileInitDir", "none"), "/data/scans/");
}

TEST_F(AddFilesDialogTest, FoldersComeFromTheHostsChooserAndAreListedOnce) {
    // Declared before the installation and the dialogs, so it is destroyed after them and is still
    // there while they can use it.
    FolderAnsweringWindow window;
    const host::ViewerWindowInstallation installed(window);
    {
        CDlgAddFiles dialog(nullptr);
        dialog.show();
        window.answer = "/data/in";
        Click(dialog, "addFolderButton");
        // The same folder again: the host is asked a second time, but the path is not listed
        // twice.
        Click(dialog, "addFolderButton");
        window.answer.reset();
        Click(dialog, "addFolderButton");
        EXPECT_EQ(dialog.Paths(), Paths{"/data/in"});
    }
    CDlgAddFiles later(nullptr);
    later.show();
    Click(later, "addFolderButton");
    // Four clicks, four questions. The folder is stored without a trailing slash, unlike the one
    // for files, and survives both the cancelled choice and the first dialog.
    EXPECT_EQ(window.asked,
              (std::vector<std::string>{"Select Input Folder|", "Select Input Folder|/data/in",
                                        "Select Input Folder|/data/in", "Select Input Folder|/data/in"}));
    EXPECT_EQ(CProfile().GetString("AddFiles", "AddFolder", "none"), "/data/in");
}

TEST_F(AddFilesDialogTest, TheSelectionStaysWhereTheUserLeftIt) {
    CDlgAddFiles dialog(nullptr);
    FileChoices choices;
    AnswerFiles(dialog, choices);
    dialog.show();

    // No earlier selection: everything added is selected.
    AddFiles(dialog, choices, {"/0.pdf", "/1.pdf", "/2.pdf", "/3.pdf", "/4.pdf"});
    EXPECT_EQ(SelectedRows(dialog), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(RemoveEnabled(dialog));

    // The first selected row stays selected, alone.
    ClickRow(dialog, 1);
    // Control adds row 3 to row 1. After the next file is added, only the first of the two, row 1,
    // remains selected.
    ClickRow(dialog, 3, Qt::ControlModifier);
    AddFiles(dialog, choices, {"/5.pdf"});
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{1});

    // Removed rows: the row that took the first one's place is selected.
    ClickRow(dialog, 2, Qt::ControlModifier);
    Click(dialog, "removeButton");
    EXPECT_EQ(dialog.Paths(), (Paths{"/0.pdf", "/3.pdf", "/4.pdf", "/5.pdf"}));
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{1});

    // The last row removed: the one above it.
    ClickRow(dialog, 3);
    Click(dialog, "removeButton");
    EXPECT_EQ(dialog.Paths(), (Paths{"/0.pdf", "/3.pdf", "/4.pdf"}));
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{2});

    // Every row removed: nothing left to select, remove or accept.
    ClickRow(dialog, 0, Qt::ShiftModifier);
    Click(dialog, "removeButton");
    EXPECT_TRUE(dialog.Paths().empty());
    EXPECT_TRUE(SelectedRows(dialog).empty());
    EXPECT_FALSE(RemoveEnabled(dialog));
    EXPECT_FALSE(OkEnabled(dialog));
    EXPECT_EQ(Counter(dialog), "0 file(s) have been selected for processing.");
}

// Both rows are selected after being added, and a click with Control takes each one out again.
// Remove goes off with the selection, while OK stays on because the list still has two paths.
TEST_F(AddFilesDialogTest, AClickThatClearsTheSelectionDisablesRemove) {
    CDlgAddFiles dialog(nullptr);
    FileChoices choices;
    AnswerFiles(dialog, choices);
    dialog.show();
    AddFiles(dialog, choices, {"/0.pdf", "/1.pdf"});
    ASSERT_TRUE(RemoveEnabled(dialog));
    ClickRow(dialog, 0, Qt::ControlModifier);
    ClickRow(dialog, 1, Qt::ControlModifier);
    EXPECT_TRUE(SelectedRows(dialog).empty());
    EXPECT_FALSE(RemoveEnabled(dialog));
    EXPECT_TRUE(OkEnabled(dialog));
}

TEST_F(AddFilesDialogTest, TenThousandFilesInOneChoice) {
    constexpr int kFiles = 10'000;
    QStringList many;
    for (int i = 0; i < kFiles; ++i) {
        // Pads the number with zeros to five digits, so the names run from file-00000.pdf to
        // file-09999.pdf.
        many.push_back(QStringLiteral("/corpus/file-%1.pdf").arg(i, 5, 10, QLatin1Char('0')));
    }
    CDlgAddFiles dialog(nullptr);
    FileChoices choices;
    AnswerFiles(dialog, choices);
    dialog.show();

    AddFiles(dialog, choices, many);
    EXPECT_EQ(SelectedRows(dialog).size(), std::size_t{kFiles});
    // Chosen again, they are all listed already; the selection's first row stays selected.
    AddFiles(dialog, choices, many);
    EXPECT_EQ(dialog.Paths().size(), std::size_t{kFiles});
    EXPECT_EQ(Counter(dialog), "10000 file(s) have been selected for processing.");
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{0});

    // The last row is far outside the visible part, so this also relies on the scrolling in
    // ClickRow. Removing file-09999.pdf leaves 9999 paths, and the selection moves to row 9998,
    // the new last one.
    ClickRow(dialog, kFiles - 1);
    Click(dialog, "removeButton");
    EXPECT_EQ(dialog.Paths().size(), std::size_t{kFiles - 1});
    EXPECT_EQ(dialog.Paths().back(), "/corpus/file-09998.pdf");
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{kFiles - 2});
}

}  // namespace
}  // namespace lintel
