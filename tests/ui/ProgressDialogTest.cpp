// The progress dialog of a run in the window: it shows the run, and its
// Cancel, Esc or close box stop the run between documents.
#include "plugin/ui/DlgProgressMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/window/MainWindow.h"
#include "plugin/processing/ProcessingDriver.h"
#include "plugin/processing/RunMonitor.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

using ui_test::Child;

// Does something to the dialog once the run has finished its first file;
// the run's own pumping of events delivers it before the next file.
class AfterFirstFile final : public CInputListObserver {
public:
    explicit AfterFirstFile(std::function<void()> action) : action_(std::move(action)) {}

    void FileDone(const std::string& path, bool) override {
        done.push_back(path);
        // Testing for exactly one path makes the action happen once, however many files follow.
        if (done.size() == 1) {
            // A zero timer queues the action instead of calling it, so the dialog is not touched
            // from inside this callback. It runs when the event loop next turns.
            QTimer::singleShot(0, action_);
        }
    }

    std::vector<std::string> done;

private:
    std::function<void()> action_;
};

class ProgressDialogTest : public ui_test::DialogTest {
protected:
    // Writes three one-page files into the scratch folder and returns their paths in run order.
    // Each holds the word that `InvoiceRule` looks for.
    std::vector<std::string> ThreeDocuments() {
        std::vector<std::string> paths;
        for (const char* name : {"one.pdf", "two.pdf", "three.pdf"}) {
            fixtures::PdfBuilder builder;
            builder.AddPage().AddText({.x = 72, .y = 700, .text = "invoice 42"});
            paths.push_back(folder_.Write(name, builder).string());
        }
        return paths;
    }

    static CSearchSettings InvoiceRule() {
        CSearchSettings settings;
        CTextSearchRule rule;
        rule.RegExp = u"invoice";
        settings.Rules.push_back(rule);
        // Report, CSV and log are off, so the tests depend only on the dialog, the observer and
        // the document count.
        settings.CreateReport = false;
        settings.CreateCSV = false;
        settings.EnableLogging = false;
        return settings;
    }
};

TEST_F(ProgressDialogTest, ANewDialogIsHiddenWithItsTitleAndAnEmptyText) {
    CCustomMonitor monitor;
    EXPECT_FALSE(monitor.IsCancelled()) << "without a dialog nothing cancels";
    CreateProgressDialog(monitor);
    // The reference is good only for this dialog, which the second creation at the end replaces.
    // From there on the test asks the monitor again.
    CDlgProgressMonitor& dialog = *monitor.Dialog();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), "Lintel Plug-in");
    EXPECT_EQ(Child<QLabel>(dialog, "titleLabel").text(), "Processing...");
    EXPECT_EQ(Child<QLabel>(dialog, "textLabel").text(), "");
    EXPECT_EQ(Child<QProgressBar>(dialog, "progressBar").maximum(), 100);
    // A new bar stands at 1 of 100, not at zero.
    EXPECT_EQ(Child<QProgressBar>(dialog, "progressBar").value(), 1);

    // Creating the dialog does not show it; beginning the operation does. The duration, value and
    // text set next must then appear without a further call.
    monitor.BeginOperation();
    monitor.SetDuration(7);
    monitor.SetCurrentValue(3);
    monitor.SetText("report-2024.pdf");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(monitor.Duration(), 7);
    EXPECT_EQ(Child<QProgressBar>(dialog, "progressBar").value(), 3);
    EXPECT_EQ(Child<QLabel>(dialog, "textLabel").text(), "report-2024.pdf");
    EXPECT_FALSE(monitor.IsCancelled());
    Screenshot(dialog, "progress-dialog");

    CDlgProgressMonitor* const first = monitor.Dialog();
    CreateProgressDialog(monitor);
    // The old pointer is only compared here, never followed, since its dialog has been replaced.
    // The new one starts hidden even though the old one was showing.
    EXPECT_NE(monitor.Dialog(), first) << "a second dialog replaces the first";
    EXPECT_FALSE(monitor.Dialog()->isVisible());
}

TEST_F(ProgressDialogTest, CancelEscOrTheCloseBoxStopTheRunBeforeTheNextDocument) {
    const std::vector<std::string> documents = ThreeDocuments();
    const struct {
        const char* how;
        std::function<void(CDlgProgressMonitor&)> cancel;
    } cases[] = {
        {"Cancel", [](CDlgProgressMonitor& dialog) { ui_test::Click(dialog, "cancelButton"); }},
        {"Esc", [](CDlgProgressMonitor& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"close box", [](CDlgProgressMonitor& dialog) { dialog.close(); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.how);
        // The run counts its documents in the settings, so each way of cancelling gets its own
        // settings and monitor. Otherwise the second case would not start from a clean state.
        CSearchSettings settings = InvoiceRule();
        CCustomMonitor monitor;
        CreateProgressDialog(monitor);
        // The action refers to the monitor and the case by reference, which works because the run
        // delivers it while both still exist.
        AfterFirstFile observer([&] { test.cancel(*monitor.Dialog()); });
        ProcessInputList(settings, documents, monitor, observer);
        // The request arrives after the first file has finished and is honoured before the second,
        // so a document is never left half done and the count is 1.
        EXPECT_EQ(observer.done, std::vector<std::string>{documents[0]});
        EXPECT_EQ(settings.DocumentsProcessed, 1);
        EXPECT_FALSE(monitor.Dialog()->isVisible());
    }
}

TEST_F(ProgressDialogTest, ARunNobodyCancelsSearchesEveryDocument) {
    // The call is needed for the files it writes; the run below gets their folder and must find
    // them itself.
    const std::vector<std::string> documents = ThreeDocuments();
    CSearchSettings settings = InvoiceRule();
    CCustomMonitor monitor;
    CreateProgressDialog(monitor);
    // The observer only counts here. Its action still fires after the first file but does nothing.
    AfterFirstFile observer([] {});
    ProcessInputList(settings, {folder_.path().string()}, monitor, observer);
    // Only the number is checked, because the order in which a folder yields its files is not the
    // point here.
    EXPECT_EQ(observer.done.size(), 3u);
    EXPECT_EQ(settings.DocumentsProcessed, 3);
    EXPECT_EQ(monitor.Duration(), 3) << "the folder counted as its three files";
    EXPECT_FALSE(monitor.Dialog()->isVisible()) << "hidden when the run ends";
}

TEST_F(ProgressDialogTest, RunsShowTheDialogOnlyWhileTheHostsWindowIsUp) {
    // This changes how every later run in the process gets its monitor, so the factory is reset at
    // the end of the test.
    ShowRunsInProgressDialog();
    EXPECT_EQ(dynamic_cast<CCustomMonitor*>(MakeRunMonitor().get()), nullptr)
        << "without a window, the host's monitor";
    {
        // The inner block sets the window's lifetime. The monitor is declared after the window and
        // so is destroyed before it, and the check after the block runs with no window left.
        host::window::MainWindow window(session_.documents);
        window.show();
        const std::unique_ptr<CProgressMonitorWrapper> monitor = MakeRunMonitor();
        const auto* custom = dynamic_cast<CCustomMonitor*>(monitor.get());
        // Both pointers are followed below, so a missing monitor or dialog has to stop the test
        // here.
        ASSERT_NE(custom, nullptr);
        ASSERT_NE(custom->Dialog(), nullptr);
        EXPECT_FALSE(custom->Dialog()->isVisible()) << "shown when the run begins";
    }
    EXPECT_EQ(dynamic_cast<CCustomMonitor*>(MakeRunMonitor().get()), nullptr) << "the window closed";
    SetRunMonitorFactory(nullptr);
}

}  // namespace
}  // namespace lintel
