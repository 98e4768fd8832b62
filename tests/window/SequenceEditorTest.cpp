// "Edit Sequences" played by a user over the real host and plug-in of this
// process: sequences made, edited, saved and run here are the files the
// command line runs, each command's settings are edited in the plug-in's
// own dialogs, and a sequence file that is no sequence is said, not run.
#include "platform/host/window/SequenceEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/host/base/TextEncoding.h"
#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/SequenceLibrary.h"
#include "platform/host/batch/TermsParameters.h"
#include "platform/host/cabinet/CabinetJson.h"
#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/window/MainWindow.h"
#include "plugin/ui/ModuleDialogs.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/PlugInSession.h"
#include "tests/platform/LintelRun.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/ModalPlayer.h"
#include "tests/ui/WidgetDriving.h"

namespace {

namespace fs = std::filesystem;
using host::BatchSequence;
using host::Cabinet;
using host::SequenceLibrary;
using host::window::SequenceEditor;
using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;
using ui_test::Child;
using ui_test::Click;
using ui_test::ModalPlayer;

// The names a sequence file stores for its steps. The editor shows the plug-in's titles instead:
// this one appears as "Search and Copy Files" and kTermsCommand as "Search Report", so tests write
// names but compare rows by title.
constexpr const char* kRulesCommand = "ZOLT_LintelAndCopyCommand";
constexpr const char* kTermsCommand = "ZOLT_LintelText";

// Every message box that comes up is read and answered: a question with
// answer, anything else with its escape button (OK or Cancel). Other modal
// windows, such as a run's progress, are left alone.
class MessageBoxes {
public:
    // With the default NoButton, questions are answered by their escape button too. An instance
    // has to exist before the click that brings up a box, because that click does not return until
    // the box is answered.
    explicit MessageBoxes(QMessageBox::StandardButton answer = QMessageBox::NoButton) : answer_(answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        // A modal box runs its own event loop inside the test's click, and timers keep firing in
        // that loop. Looking every 5 ms is how the box is reached while the test itself is
        // blocked.
        timer_.start(5);
    }

    // The texts are copied out, since the box may be gone by the time the test looks at what was
    // said.
    struct Seen {
        QString title;
        QString text;
        QString details;
    };
    const std::vector<Seen>& seen() const { return seen_; }
    QString Texts() const {
        QStringList texts;
        for (const Seen& box : seen_) {
            texts << box.text;
        }
        return texts.join(" | ");
    }

private:
    // Called on every tick, with or without a box. The cast gives null both when no window is
    // modal and when the modal window is of another kind, so those ticks do nothing.
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == last_) {
            return;
        }
        // Remembered before the click, so that a later tick which still finds this box closing
        // neither records nor answers it again. Tests count the boxes exactly.
        last_ = box;
        seen_.push_back({box->windowTitle(), box->text(), box->detailedText()});
        // button() gives null when the box does not offer the wanted answer. The choice then falls
        // to the escape button, and to the first button if none is set as escape.
        QAbstractButton* button = answer_ != QMessageBox::NoButton ? box->button(answer_) : nullptr;
        if (button == nullptr) {
            button = box->escapeButton();
        }
        if (button == nullptr && !box->buttons().isEmpty()) {
            button = box->buttons().constFirst();
        }
        // An ASSERT returns from the function it stands in, which must return void: a failure here
        // ends Look and is recorded against the running test, but does not stop the test body at
        // once.
        ASSERT_NE(button, nullptr) << box->text().toStdString();
        button->click();
    }

    QMessageBox::StandardButton answer_;
    std::vector<Seen> seen_;
    // A QPointer becomes null when its box is destroyed, so a later box created at the same
    // address is not taken for the one already answered.
    QPointer<QMessageBox> last_;
    // Declared last and so destroyed first: no tick can reach Look once the other members are
    // gone.
    QTimer timer_;
};

// A sequence whose steps carry a marker, so that a test can tell steps of
// the same command apart wherever they move.
BatchSequence Marked(const std::vector<std::pair<std::string, std::string>>& steps) {
    BatchSequence sequence;
    for (const auto& [name, marker] : steps) {
        Cabinet params;
        // Stored as UTF-16 text under a key of its own, the type MarkersOf asks for when it reads
        // the marker back.
        params.Put("Marker", host::Utf8ToUtf16(marker));
        sequence.commands.push_back({name, std::move(params)});
    }
    return sequence;
}

// Reads back, in step order, what Marked put in. A step without a marker gives "?", so the result
// has one entry per step and a lost parameter shows in its own place instead of shifting the rest.
std::vector<std::string> MarkersOf(const BatchSequence& sequence) {
    std::vector<std::string> markers;
    for (const host::SequenceCommand& step : sequence.commands) {
        const std::u16string* marker = step.params.Get<std::u16string>("Marker");
        markers.push_back(marker != nullptr ? host::Utf16ToUtf8(*marker) : "?");
    }
    return markers;
}

// The report with the dates and times it was written, which differ from run
// to run, blotted out.
std::string WithoutTimes(const std::string& report) {
    // Group 1 keeps the label, and the text after it up to the next tag goes: "Processing Date : 5
    // May<" becomes "Processing Date : WHEN<". A report without the label comes back unchanged.
    static const std::regex processingDate("(Processing Date : )[^<]*");
    return std::regex_replace(report, processingDate, "$1WHEN");
}

// Gives each test a loaded plug-in, a library on a folder of its own and an editor made on first
// use. Tests put files in place through library_, drive the editor's widgets by object name, then
// read the files again to see what was really saved.
class SequenceEditorTest : public ui_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The program run by a test finds the plug-in built beside it and
        // keeps its configuration in the test's folder.
        environment_.Set("HOME", folder_.path().string());
        environment_.Set("LINTEL_PLUGIN_PATH", std::nullopt);
        lintel::InstallDialogs();
        plugIn_ = std::make_unique<fixtures::PlugInSession>();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use
        // library_ without checking it.
        ASSERT_TRUE(plugIn_->loaded());
        // The folder is expected to be Orrery/LintelHost/Sequences inside the test's own folder,
        // as the menu item's test checks on the label, so a user's own sequences stay out of the
        // tests.
        library_ = std::make_unique<SequenceLibrary>(SequenceLibrary::UserFolder());
    }

    void TearDown() override {
        // The editor shows commands and dialogs that come from the plug-in, so it goes first, then
        // the plug-in, and the base class cleans up last. Left to the members' destructors, both
        // would outlive DialogTest::TearDown.
        editor_.reset();
        plugIn_.reset();
        DialogTest::TearDown();
    }

    std::string Path(const std::string& relative) const { return (folder_.path() / relative).string(); }

    // Made on the first call, so sequences kept before it are already in the folder when the
    // editor opens. Later calls return the same editor with its page and selection as they were
    // left.
    SequenceEditor& Editor() {
        if (editor_ == nullptr) {
            editor_ = std::make_unique<SequenceEditor>(library_->folder());
            // Stands in for the file chooser a user would see. inputs_ is read when Run asks, not
            // now, so a test may change it between runs; the counter tells whether Run asked at
            // all.
            editor_->SetInputChooser([this](QWidget*) {
                ++inputQuestions_;
                return inputs_;
            });
            editor_->resize(620, 420);
            editor_->show();
        }
        return *editor_;
    }

    QListView& Sequences() { return Child<QListView>(Editor(), "sequenceList"); }
    QListView& Commands() { return Child<QListView>(Editor(), "commandList"); }
    QStringList Rows(QListView& list) {
        QStringList rows;
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            rows << list.model()->index(row, 0).data().toString();
        }
        return rows;
    }
    void Select(QListView& list, int row) { list.setCurrentIndex(list.model()->index(row, 0)); }
    // Needs the row to be listed already. The ASSERT leaves this helper only: the calling test
    // goes on with the old selection, and its own checks then fail as well.
    void SelectSequence(const QString& name) {
        const int row = static_cast<int>(Rows(Sequences()).indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        Select(Sequences(), row);
    }
    // Goes by the page's object name, so it does not depend on the order of the pages in the
    // stack.
    bool OnEditPage() {
        return Child<QStackedWidget>(Editor(), "pages").currentWidget()->objectName() == "editPage";
    }
    void ChooseCommand(const QString& title) {
        auto& choice = Child<QComboBox>(Editor(), "commandChoice");
        const int index = choice.findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        choice.setCurrentIndex(index);
    }
    // A refused save opens a message box inside this click. A test that expects a refusal must
    // have a MessageBoxes alive before calling it.
    void Save() {
        QTest::mouseClick(Child<QDialogButtonBox>(Editor(), "editBox").button(QDialogButtonBox::Save),
                          Qt::LeftButton);
    }

    // Writes sequence as the sequence called name.
    void Keep(const std::string& name, const BatchSequence& sequence) {
        library_->Save(sequence, name);
        // The file was written without the editor's doing, so an open editor has to list its
        // folder again. editor_ is tested directly because Editor() would create one, which the
        // menu item's test must not have.
        if (editor_ != nullptr) {
            editor_->ShowList();
        }
    }

    // A settings file of rules as the rules dialog saves them, writing its
    // report to report.
    std::string RulesFile(const std::string& report) const {
        // Rule 0 is a regular expression and rule 1 plain text matched as whole words, so "total
        // 250" counts and "subtotal 9" does not. The report path goes into the JSON unescaped, so
        // it must hold no quote or backslash.
        const std::string path = Path("rules.pdfsearch");
        WriteBytes(path, R"({"NumItems": 2,)"
                         R"( "0": {"Description": "Invoices", "RegExp": "Invoice \\d+", "UseRegExp": true},)"
                         R"( "1": {"Description": "Totals", "RegExp": "total", "UseRegExp": false,)"
                         R"( "WholeWords": true},)"
                         R"( "ReportFile": ")" +
                             report +
                             R"(", "AppendReport": false, "OverwriteReport": true,)"
                             R"( "CreateReport": true, "CreateCSV": true, "EnableLogging": false})");
        return path;
    }

    // Three documents: two with invoices and totals, one with neither.
    std::string Inputs() const {
        // Under the rules of RulesFile these give four matches: "Invoice 17" and "total" in a.pdf,
        // "Invoice 3" and "Invoice 4" in b.pdf. c.pdf has none but still counts as a document.
        folder_.WriteLines("in/a.pdf", {"Invoice 17 for March", "total 250"});
        folder_.WriteLines("in/b.pdf", {"Nothing here", "Invoice 3", "Invoice 4", "subtotal 9"});
        folder_.WriteLines("in/c.pdf", {"A letter without numbers"});
        return Path("in");
    }

    host::testing::ScopedEnvironment environment_;
    std::unique_ptr<fixtures::PlugInSession> plugIn_;
    std::unique_ptr<SequenceLibrary> library_;
    std::unique_ptr<SequenceEditor> editor_;
    QStringList inputs_;
    // Grows over the whole test. Tests either expect it to be zero at the end or compare it with
    // its value before a click.
    int inputQuestions_ = 0;
};

// The whole way: a new sequence whose command gets its rules in the rules
// dialog (loaded there from a settings file), saved, then run by the
// command line; its report is the one the same command writes with that
// settings file given directly.
TEST_F(SequenceEditorTest, ASequenceMadeHereRunsFromTheCommandLineAsItsCommandWithItsSettings) {
    const std::string fromSequence = Path("reports/sequence.htm");
    const std::string fromCommand = Path("reports/command.htm");
    fs::create_directories(Path("reports"));
    // The settings name the sequence's report. The command run below uses the same file but names
    // another report with --report, so both reports exist side by side for the comparison.
    const std::string settings = RulesFile(fromSequence);
    const std::string inputs = Inputs();

    Click(Editor(), "newButton");
    ASSERT_TRUE(OnEditPage());
    ui_test::Retype(Editor(), "nameEdit", "Invoices and totals");
    ChooseCommand("Search and Copy Files");
    {
        // The file chooser opens inside the rules dialog's own loop.
        ModalPlayer player({[&settings](QWidget& rules) {
            // The player's step runs inside the rules dialog's loop, and loading opens a second
            // modal window within it. ClickOpeningModal plays that inner one, which is why the
            // player's titles below name the rules dialog alone.
            ui_test::ClickOpeningModal(rules, "loadButton", [&settings](QWidget& chooser) {
                auto* files = qobject_cast<QFileDialog*>(&chooser);
                ASSERT_NE(files, nullptr) << chooser.windowTitle().toStdString();
                files->selectFile(QString::fromStdString(settings));
                // accept() is protected in QFileDialog but public in QDialog. Being virtual, the
                // call through the base class still runs the file dialog's own version.
                static_cast<QDialog*>(files)->accept();  // as Open does
            });
            Click(rules, "nextButton");
        }});
        // Blocks until the rules dialog has closed, so the player above must already be in place.
        Click(Editor(), "addButton");
        EXPECT_EQ(player.titles(), std::vector<std::string>{"Search and Copy PDF Files"});
    }
    EXPECT_EQ(Rows(Commands()), QStringList{"Search and Copy Files"});
    Save();
    EXPECT_FALSE(OnEditPage());
    EXPECT_EQ(Rows(Sequences()), QStringList{"Invoices and totals"});
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();

    const fs::path file = library_->FileOf("Invoices and totals");
    ASSERT_TRUE(fs::exists(file));
    // Read from the file itself, so these checks cover what was written and not what the editor
    // still holds in memory.
    const BatchSequence saved = host::ReadSequenceFile(file);
    EXPECT_EQ(saved.title, "Invoices and totals");
    ASSERT_EQ(saved.commands.size(), 1u);
    EXPECT_EQ(saved.commands[0].name, kRulesCommand);

    const host::testing::Outcome sequenceRun =
        host::testing::RunLintel(folder_.path(), {"batch", "--sequence", file.string(), inputs});
    ASSERT_EQ(sequenceRun.status, 0) << sequenceRun.err;
    // Three documents although c.pdf matches nothing, and four matches as the rules and inputs
    // give them. The second run must say the same, apart from the report's path.
    EXPECT_EQ(sequenceRun.out, "3 documents, 4 matches; report: " + fromSequence + "\n");
    const host::testing::Outcome commandRun =
        host::testing::RunLintel(folder_.path(), {"batch", "--command", "Search and Copy Files", "--settings",
                                                  settings, "--report", fromCommand, inputs});
    ASSERT_EQ(commandRun.status, 0) << commandRun.err;
    EXPECT_EQ(commandRun.out, "3 documents, 4 matches; report: " + fromCommand + "\n");

    const std::string sequenceReport = ReadBytes(fromSequence);
    const std::string commandReport = ReadBytes(fromCommand);
    // Two empty reports would compare equal below, so an empty one has to fail here first.
    ASSERT_FALSE(sequenceReport.empty());
    EXPECT_NE(sequenceReport.find("Invoice 17"), std::string::npos);
    // The runs may be seconds apart.
    ASSERT_NE(WithoutTimes(sequenceReport), sequenceReport) << "the report says when it was written";
    EXPECT_EQ(WithoutTimes(sequenceReport), WithoutTimes(commandReport));
}

TEST_F(SequenceEditorTest, TheWindowsMenuItemOpensTheEditorOnTheUsersSequences) {
    // Kept before "weekly 9" and sorting before it as plain text, yet expected after it: the list
    // orders the numbers in names by value.
    Keep("weekly 10", Marked({{kTermsCommand, "w10"}}));
    Keep("weekly 9", Marked({{kTermsCommand, "w9"}}));
    // Files beside them that are not sequences are not listed.
    WriteBytes(library_->folder() / "notes.txt", "not a sequence");
    // Has the ending of a sequence file, so it is the leading dot that keeps it out of the list;
    // notes.txt is left out by its ending.
    WriteBytes(library_->folder() / ".hidden.sequence", "{}");

    host::window::MainWindow window(host::ViewerDocuments());
    window.show();
    QAction* item = nullptr;
    for (QAction* action : Child<QMenu>(window, "File").actions()) {
        if (action->text() == "Edit Sequences...") {
            item = action;
        }
    }
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The editor belongs to the window here. The fixture's Editor() is not used, as it would make
    // a second, separate one.
    auto* editor = window.findChild<SequenceEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "Edit Sequences");
    EXPECT_EQ(
        Child<QLabel>(*editor, "folderLabel").text(),
        "Sequences in " + QString::fromStdString((folder_.path() / "Orrery/LintelHost/Sequences").string()));
    auto& list = Child<QListView>(*editor, "sequenceList");
    EXPECT_EQ(Rows(list), (QStringList{"weekly 9", "weekly 10"}));

    // Chosen again, the same editor comes up, showing what the folder holds now.
    Keep("daily", Marked({{kTermsCommand, "d"}}));
    // Keep refreshes the fixture's editor, which this test never makes, so it does not refresh
    // this one. "daily" is expected once the item is chosen again.
    editor->close();
    item->trigger();
    // The count shows that the closed editor was brought back rather than a new one made beside
    // it, which also keeps the reference list valid.
    EXPECT_EQ(window.findChildren<SequenceEditor*>().size(), 1);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Rows(list), (QStringList{"daily", "weekly 9", "weekly 10"}));
}

// Moving and removing commands changes only their order and number: each
// keeps its parameters through the file.
TEST_F(SequenceEditorTest, EditsOfTheCommandsRoundTripThroughTheFile) {
    enum class Button { Up, Down, Remove };
    const struct {
        const char* what;
        // Each row is counted after the edits before it. Moving the first down twice goes one,
        // two, three; then two, one, three; then two, three, one, so the second edit names row 1.
        std::vector<std::pair<int, Button>> edits;
        std::vector<std::string> markers;
    } cases[] = {
        {"the last moved up", {{2, Button::Up}}, {"one", "three", "two"}},
        {"the first moved down to the end", {{0, Button::Down}, {1, Button::Down}}, {"two", "three", "one"}},
        {"the middle removed", {{1, Button::Remove}}, {"one", "three"}},
        {"the first removed, then the last moved up",
         {{0, Button::Remove}, {1, Button::Up}},
         {"three", "two"}},
        {"the last moved up and back down", {{2, Button::Up}, {1, Button::Down}}, {"one", "two", "three"}},
    };
    // The first and last steps are the same command, so rows by title could not show whether they
    // had changed places; their markers can.
    const BatchSequence original =
        Marked({{kTermsCommand, "one"}, {kRulesCommand, "two"}, {kTermsCommand, "three"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Keep("steps", original);
        SelectSequence("steps");
        Click(Editor(), "editButton");
        ASSERT_TRUE(OnEditPage());
        EXPECT_EQ(Rows(Commands()), (QStringList{"Search Report", "Search and Copy Files", "Search Report"}));
        for (const auto& [row, button] : c.edits) {
            // Selected afresh before every edit, so the test does not depend on which row the
            // editor leaves selected after a move or removal.
            Select(Commands(), row);
            const char* name = button == Button::Up     ? "upButton"
                               : button == Button::Down ? "downButton"
                                                        : "removeButton";
            ASSERT_TRUE(ui_test::Enabled(Editor(), name)) << name << " at " << row;
            Click(Editor(), name);
        }
        Save();
        EXPECT_FALSE(OnEditPage());

        const BatchSequence saved = host::ReadSequenceFile(library_->FileOf("steps"));
        EXPECT_EQ(MarkersOf(saved), c.markers);
        for (const host::SequenceCommand& step : saved.commands) {
            // The markers differ, so at most one original step has these parameters. That its name
            // is also this step's name shows that name and parameters moved together.
            const auto same =
                std::find_if(original.commands.begin(), original.commands.end(), [&](const auto& o) {
                    return host::WriteCabinetJson(o.params) == host::WriteCabinetJson(step.params);
                });
            ASSERT_NE(same, original.commands.end());
            EXPECT_EQ(same->name, step.name);
        }
        library_->Remove("steps");
    }
    EXPECT_TRUE(alerts_.empty());
}

TEST_F(SequenceEditorTest, TheMoveButtonsStopAtTheEndsOfTheList) {
    Keep("steps", Marked({{kTermsCommand, "one"}, {kTermsCommand, "two"}}));
    SelectSequence("steps");
    Click(Editor(), "editButton");
    // With two rows each row is an end of the list: one direction is closed to it, and removing
    // stays open to both.
    const struct {
        int row;
        bool up;
        bool down;
    } cases[] = {{0, false, true}, {1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Select(Commands(), c.row);
        EXPECT_EQ(ui_test::Enabled(Editor(), "upButton"), c.up);
        EXPECT_EQ(ui_test::Enabled(Editor(), "downButton"), c.down);
        EXPECT_TRUE(ui_test::Enabled(Editor(), "removeButton"));
    }
}

TEST_F(SequenceEditorTest, SavingRefusesWhatNoRunCouldUseAndNeverReplacesAnotherSequence) {
    Keep("taken", Marked({{kTermsCommand, "kept"}}));
    Keep("mine", Marked({{kTermsCommand, "mine"}}));
    const struct {
        const char* what;
        const char* edited;  // null: a new sequence
        QString name;
        // Used for new sequences only; "mine" already has a command. Each case breaks a single
        // rule, so the reason in the box can be tied to it.
        bool withCommand;
        QString reason;
    } cases[] = {
        {"no name", nullptr, "  ", true, "a sequence needs a name"},
        {"a slash in the name", nullptr, "in/out", true, "cannot hold a \"/\""},
        {"a hidden name", nullptr, ".secret", true, "cannot begin with a dot"},
        {"no command", nullptr, "empty", false, "a sequence needs at least one command"},
        {"a new one with a taken name", nullptr, "taken", true,
         "there is a sequence called \"taken\" already"},
        {"one renamed to a taken name", "mine", "taken", true,
         "there is a sequence called \"taken\" already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.edited != nullptr) {
            SelectSequence(c.edited);
            Click(Editor(), "editButton");
        } else {
            Click(Editor(), "newButton");
            if (c.withCommand) {
                ChooseCommand("Search and Copy Files");
                // The rules dialog cancelled still gives the command, with
                // the parameters it had.
                const ModalPlayer player({[](QWidget& rules) { Click(rules, "cancelButton"); }});
                Click(Editor(), "addButton");
            }
        }
        ASSERT_TRUE(OnEditPage());
        ui_test::Retype(Editor(), "nameEdit", c.name);
        {
            // Lives just long enough for the save. It must be gone before the next one starts, or
            // two would be answering boxes with different buttons.
            const MessageBoxes boxes;
            Save();
            ASSERT_EQ(boxes.seen().size(), 1u);
            EXPECT_TRUE(boxes.seen()[0].text.contains(c.reason)) << boxes.seen()[0].text.toStdString();
            // A refusal leaves the user on the edit page with the work intact.
            EXPECT_TRUE(OnEditPage());
        }
        {
            const MessageBoxes discard(QMessageBox::Discard);
            // Rejecting an edit page with changes asks first. Once discarded, it goes back to the
            // list and does not close the editor, which the next case goes on using.
            Editor().reject();
            EXPECT_FALSE(OnEditPage());
        }
        // Checked after every case: the sequence whose name was wanted keeps its own step, and no
        // refused save has left a new file in the list.
        EXPECT_EQ(MarkersOf(library_->Read("taken")), std::vector<std::string>{"kept"});
        EXPECT_EQ(Rows(Sequences()), (QStringList{"mine", "taken"}));
    }
}

TEST_F(SequenceEditorTest, ARenamedSequenceMovesToItsNewFile) {
    Keep("old name", Marked({{kTermsCommand, "one"}}));
    SelectSequence("old name");
    Click(Editor(), "editButton");
    ui_test::Retype(Editor(), "nameEdit", "new name");
    Save();
    EXPECT_EQ(Rows(Sequences()), QStringList{"new name"});
    EXPECT_FALSE(fs::exists(library_->FileOf("old name")));
    const BatchSequence saved = library_->Read("new name");
    EXPECT_EQ(saved.title, "new name");
    EXPECT_EQ(MarkersOf(saved), std::vector<std::string>{"one"});
}

// A command comes into the sequence as its dialog ends: "Search Report"
// cancelled is not added, while the rules dialog cancelled still adds its
// command, with the parameters it was made with.
TEST_F(SequenceEditorTest, AddingACommandFollowsWhatItsDialogAnswers) {
    Click(Editor(), "newButton");
    // Both cases run on the same new sequence, so the expected rows add up: none after the first,
    // one after the second.
    const struct {
        const char* title;
        const char* cancel;
        QStringList commands;
    } cases[] = {
        {"Search Report", "cancelButton", {}},
        {"Search and Copy Files", "cancelButton", {"Search and Copy Files"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ChooseCommand(c.title);
        const ModalPlayer player({[&c](QWidget& dialog) { Click(dialog, c.cancel); }});
        Click(Editor(), "addButton");
        EXPECT_EQ(player.played(), 1u);
        EXPECT_EQ(Rows(Commands()), c.commands);
    }
}

// Each command's own dialog edits its step: "Search Report" takes the terms
// and the report file, or leaves the step as it was when cancelled; the
// rules dialog cancelled leaves it too.
TEST_F(SequenceEditorTest, ACommandsSettingsDialogEditsItsStepOrLeavesItAsItWas) {
    BatchSequence sequence;
    sequence.commands.push_back({kTermsCommand, host::TermsParameters({"first"}, {}, Path("r.htm"))});
    sequence.commands.push_back({kRulesCommand, Cabinet()});
    sequence.commands[1].params.Put("ReportFile", host::Utf8ToUtf16(Path("rules.htm")));
    Keep("edited", sequence);
    // The parameters are compared as JSON text, taken before any dialog opens, so a change to any
    // written setting would show.
    const std::string termsBefore = host::WriteCabinetJson(sequence.commands[0].params);
    const std::string rulesBefore = host::WriteCabinetJson(sequence.commands[1].params);
    SelectSequence("edited");
    Click(Editor(), "editButton");

    // Opens the settings of one step and lets play answer the dialog. Exactly one dialog may come
    // up, so play has to end it without going on to a next one.
    const auto settingsOf = [&](int row, ModalPlayer::Step play) {
        Select(Commands(), row);
        const ModalPlayer player({std::move(play)});
        Click(Editor(), "settingsButton");
        EXPECT_EQ(player.played(), 1u);
    };
    settingsOf(0, [](QWidget& terms) { Click(terms, "cancelButton"); });
    settingsOf(1, [](QWidget& rules) { Click(rules, "cancelButton"); });
    Save();
    ASSERT_FALSE(OnEditPage());
    const BatchSequence unchanged = library_->Read("edited");
    EXPECT_EQ(host::WriteCabinetJson(unchanged.commands[0].params), termsBefore);
    EXPECT_EQ(host::WriteCabinetJson(unchanged.commands[1].params), rulesBefore);

    SelectSequence("edited");
    Click(Editor(), "editButton");
    Select(Commands(), 0);
    {
        const ModalPlayer player({
            [](QWidget& terms) {
                auto& text = Child<QPlainTextEdit>(terms, "termsEdit");
                // One term to a line: the two lines become two rules, replacing the single term
                // "first".
                text.setPlainText("alpha\nbeta");
                Click(terms, "nextButton");
            },
            [](QWidget& report) { ui_test::Ok(report); },
        });
        Click(Editor(), "settingsButton");
        EXPECT_EQ(player.titles(), (std::vector<std::string>{"Search PDF Files", "Select Report File"}));
    }
    Save();
    const BatchSequence edited = library_->Read("edited");
    const Cabinet& params = edited.commands.at(0).params;
    const auto* count = params.Get<std::int32_t>("NumItems");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(*count, 2);
    std::vector<std::string> expressions;
    for (const char* key : {"0", "1"}) {
        // The rules are cabinets of their own under the keys "0" and "1", held by pointer. Get
        // gives the address of that pointer, or null if the key is absent, hence the double
        // dereference below.
        const auto* rule = params.Get<std::unique_ptr<Cabinet>>(key);
        ASSERT_NE(rule, nullptr);
        const auto* expression = (*rule)->Get<std::u16string>("RegExp");
        ASSERT_NE(expression, nullptr);
        expressions.push_back(host::Utf16ToUtf8(*expression));
    }
    EXPECT_EQ(expressions, (std::vector<std::string>{"alpha", "beta"}));
    // Editing the first step must leave its neighbour's parameters as they were.
    EXPECT_EQ(host::WriteCabinetJson(edited.commands.at(1).params), rulesBefore);
}

// A file in the sequence folder that is no sequence is said with its
// reason when it is opened or run; nothing runs and the editor stays.
TEST_F(SequenceEditorTest, ADamagedSequenceFileIsSaidNeverRun) {
    const struct {
        const char* name;
        // A std::string because the binary case holds zero bytes: it is built with its length, 10,
        // as a plain C string would end at the first zero.
        std::string content;  // empty with folder: a folder of that name
        bool folder;
        const char* reason;
    } cases[] = {
        {"empty", "", false, "not a sequence file"},
        {"not json", "{\"Commands\": {\"0\": ", false, "not a sequence file"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), false, "not a sequence file"},
        {"no commands key", "{\"Title\": \"x\"}", false, "has no \"Commands\""},
        {"no commands", "{\"Commands\": {}}", false, "the sequence has no commands"},
        {"unnumbered", "{\"Commands\": {\"first\": {\"Name\": \"ZOLT_LintelText\"}}}", false,
         "not a numbered command"},
        {"nameless", "{\"Commands\": {\"0\": {\"Params\": {}}}}", false, "has no \"Name\""},
        {"a folder", "", true, "is a folder"},
    };
    const std::string pdf = folder_.WriteLines("in/a.pdf", {"Invoice 1"}).string();
    // A good document stands ready, so a run that wrongly started would have something to work on.
    inputs_ = {QString::fromStdString(pdf)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = library_->FileOf(c.name);
        // Nothing has been saved through the library in this test, so the folder may not exist yet
        // when the first file is written.
        fs::create_directories(library_->folder());
        if (c.folder) {
            fs::create_directories(file);
        } else {
            WriteBytes(file, c.content);
        }
        Editor().ShowList();
        for (const char* button : {"editButton", "runButton"}) {
            SCOPED_TRACE(button);
            SelectSequence(c.name);
            // New for each button, so that the count of boxes starts at zero.
            const MessageBoxes boxes;
            Click(Editor(), button);
            ASSERT_EQ(boxes.seen().size(), 1u);
            const QString text = boxes.seen()[0].text;
            EXPECT_TRUE(text.contains(QString("The sequence \"%1\" cannot be read").arg(c.name)))
                << text.toStdString();
            EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
            EXPECT_FALSE(OnEditPage());
        }
        // Removes a folder as well as a file, so the next case finds none of this one's remains.
        fs::remove_all(file);
    }
    // Neither button got as far as asking for files in any case: the sequence is read before the
    // inputs are asked for.
    EXPECT_EQ(inputQuestions_, 0);
}

TEST_F(SequenceEditorTest, ASequenceOfACommandNoPlugInOffersIsShownAndRefusedWhenRun) {
    Keep("foreign", Marked({{"ZOLT_Elsewhere", "x"}, {kTermsCommand, "y"}}));
    SelectSequence("foreign");
    Click(Editor(), "editButton");
    // A command without a title to show appears under its stored name with a note, so the user can
    // still see and remove the step.
    EXPECT_EQ(Rows(Commands()),
              (QStringList{"ZOLT_Elsewhere (not offered by any plug-in)", "Search Report"}));
    Select(Commands(), 0);
    {
        const MessageBoxes boxes;
        Click(Editor(), "settingsButton");
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_TRUE(boxes.seen()[0].text.contains("no command is named \"ZOLT_Elsewhere\""))
            << boxes.Texts().toStdString();
    }
    // Nothing was changed, so the editor goes back to the list without a question. No MessageBoxes
    // is alive here to answer one.
    Editor().reject();
    inputs_ = {QString::fromStdString(folder_.WriteLines("in/a.pdf", {"Invoice 1"}).string())};
    SelectSequence("foreign");
    const MessageBoxes boxes;
    Click(Editor(), "runButton");
    // One box in all: the second step is a command the plug-in offers, but the sequence is refused
    // as a whole, with no summary after it.
    ASSERT_EQ(boxes.seen().size(), 1u) << boxes.Texts().toStdString();
    EXPECT_TRUE(boxes.seen()[0].text.contains("The sequence \"foreign\" cannot run"))
        << boxes.Texts().toStdString();
    EXPECT_TRUE(boxes.seen()[0].text.contains("no command is named \"ZOLT_Elsewhere\""))
        << boxes.Texts().toStdString();
}

// Run asks for the files, runs every command over them one document at a
// time and ends with the command line's summary; what failed is in the
// details, each line naming its document.
TEST_F(SequenceEditorTest, RunAsksForTheFilesAndEndsWithTheRunsSummary) {
    BatchSequence sequence;
    sequence.commands.push_back(
        {kTermsCommand, host::TermsParameters({"Invoice \\d+"}, {}, Path("run.htm"))});
    Keep("invoices", sequence);
    const std::string a = folder_.WriteLines("in/a.pdf", {"Invoice 1", "Invoice 2"}).string();
    const std::string b = folder_.WriteLines("in/b.pdf", {"Invoice 3"}).string();
    const std::string broken = Path("in/broken.pdf");
    WriteBytes(broken, "%PDF-1.4 nothing else");
    const struct {
        const char* what;
        QStringList inputs;
        // a.pdf has two matches and b.pdf one, which gives 3. The broken file is counted among the
        // errors and not the documents, and although it comes first, a.pdf is still searched: 1
        // document, 2 matches.
        QString summary;
        bool failed;
    } cases[] = {
        {"two documents",
         {QString::fromStdString(a), QString::fromStdString(b)},
         QString("2 documents, 3 matches; report: %1").arg(QString::fromStdString(Path("run.htm"))),
         false},
        {"one of them broken",
         {QString::fromStdString(broken), QString::fromStdString(a)},
         QString("1 document, 2 matches, 1 document with errors; report: %1")
             .arg(QString::fromStdString(Path("run.htm"))),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each run, so that finding the report afterwards proves this run wrote it.
        fs::remove(Path("run.htm"));
        fs::remove(Path("run.csv"));
        inputs_ = c.inputs;
        const int asked = inputQuestions_;
        SelectSequence("invoices");
        const MessageBoxes boxes;
        Click(Editor(), "runButton");
        EXPECT_EQ(inputQuestions_, asked + 1);
        ASSERT_EQ(boxes.seen().size(), 1u) << boxes.Texts().toStdString();
        EXPECT_EQ(boxes.seen()[0].title, "Run Sequence");
        EXPECT_EQ(boxes.seen()[0].text, c.summary);
        // Compares two truths: details must begin with the broken file's path when a failure is
        // expected, and must not when none is.
        EXPECT_EQ(boxes.seen()[0].details.startsWith(QString::fromStdString(broken) + ": "), c.failed)
            << boxes.seen()[0].details.toStdString();
        EXPECT_TRUE(fs::exists(Path("run.htm")));
    }

    // No file chosen: nothing runs.
    inputs_.clear();
    fs::remove(Path("run.htm"));
    const MessageBoxes none;
    Click(Editor(), "runButton");
    // Choosing no file counts as changing one's mind: no summary and no complaint, and the report
    // removed above does not come back.
    EXPECT_TRUE(none.seen().empty());
    EXPECT_FALSE(fs::exists(Path("run.htm")));
}

TEST_F(SequenceEditorTest, DeleteAsksThenRemovesTheFile) {
    Keep("first", Marked({{kTermsCommand, "1"}}));
    Keep("second", Marked({{kTermsCommand, "2"}}));
    const struct {
        QMessageBox::StandardButton answer;
        QStringList left;
    } cases[] = {{QMessageBox::No, {"first", "second"}}, {QMessageBox::Yes, {"second"}}};
    // The order matters: No comes first and must leave everything, so the sequence is still there
    // for Yes to delete.
    for (const auto& c : cases) {
        SelectSequence("first");
        const MessageBoxes boxes(c.answer);
        Click(Editor(), "deleteButton");
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].text, "Delete the sequence \"first\" and its file?");
        EXPECT_EQ(Rows(Sequences()), c.left);
        // The file must agree with the list, so a row that vanished while its file stayed would
        // fail.
        EXPECT_EQ(fs::exists(library_->FileOf("first")), c.left.contains("first"));
    }
}

// The picture a person looks at: a sequence of two commands on the edit page.
TEST_F(SequenceEditorTest, Screenshot) {
    BatchSequence sequence;
    sequence.commands.push_back({kRulesCommand, Cabinet()});
    sequence.commands.push_back({kTermsCommand, host::TermsParameters({"invoice"}, {}, Path("r.htm"))});
    Keep("Weekly invoices", sequence);
    Keep("Contracts", Marked({{kTermsCommand, "c"}}));
    SelectSequence("Weekly invoices");
    Click(Editor(), "editButton");
    Select(Commands(), 1);
    ChooseCommand("Search Report");
    // Fatal, so no picture is taken of an edit page that shows the wrong commands.
    ASSERT_EQ(Rows(Commands()), (QStringList{"Search and Copy Files", "Search Report"}));
    Screenshot(Editor(), "sequence-editor");
    // The edit page was opened but not changed, so this goes straight back to the list for the
    // second picture.
    Editor().reject();
    Screenshot(Editor(), "sequence-list");
}

}  // namespace
