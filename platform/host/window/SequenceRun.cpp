/*
 * Prepares a sequence, expands its inputs into files and runs it on the calling thread under a
 * modal progress dialog. The observer links the two sides: as the runner reports documents, it
 * moves the dialog on, collects error lines and turns a click on Cancel into the flag the runner
 * was given. A filled refusal means the run was never started, while errors leave the other
 * documents to be worked on.
 */
#include "platform/host/window/SequenceRun.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include <atomic>
#include <string_view>

#include "platform/host/batch/InputFiles.h"
#include "platform/host/batch/RunMessages.h"

namespace host::window {
namespace {

// The command line's lines without its "lintel: ", which a window needs not say.
std::string WithoutProgramName(std::string line) {
    constexpr std::string_view kProgram = "lintel: ";
    // Only a leading match is cut: "lintel: a.pdf: damaged" becomes "a.pdf: damaged", and a line
    // without the prefix comes back whole.
    return line.starts_with(kProgram) ? line.substr(kProgram.size()) : line;
}

class ProgressObserver final : public BatchObserver {
public:
    ProgressObserver(QProgressDialog& progress, std::atomic<bool>& cancel, std::vector<std::string>& errors)
        : progress_(progress), cancel_(cancel), errors_(errors) {}

    void DocumentStarted(std::size_t index, std::size_t total, const std::string& path) override {
        progress_.setLabelText(QApplication::translate("SequenceRun", "Document %1 of %2: %3")
                                   .arg(index + 1)
                                   .arg(total)
                                   .arg(QFileInfo(QString::fromStdString(path)).fileName()));
        // The bar counts finished documents, so it stands one behind the label: index 0 of 3 reads
        // "Document 1 of 3" with the bar at 0.
        progress_.setValue(static_cast<int>(index));
        Listen();
    }

    void DocumentFinished(const DocumentResult& result) override {
        for (const std::string& error : result.errors) {
            errors_.push_back(WithoutProgramName(DocumentErrorLine(result.path, error)));
        }
        Listen();
    }

private:
    // The run holds the window's thread, so the Cancel button is heard
    // between documents.
    void Listen() {
        QApplication::processEvents();
        if (progress_.wasCanceled()) {
            cancel_.store(true);
        }
    }

    QProgressDialog& progress_;
    std::atomic<bool>& cancel_;
    std::vector<std::string>& errors_;
};

}  // namespace

std::string SequenceRunOutcome::Summary() const {
    return host::Summary(totals);
}

SequenceRunOutcome RunSequence(const BatchSequence& sequence, const std::vector<std::string>& inputs,
                               QWidget* parent) {
    SequenceRunOutcome outcome;
    BatchRunner runner;
    outcome.refusal = runner.Prepare(sequence);
    if (!outcome.refusal.empty()) {
        return outcome;
    }
    // Input errors are kept before the check for an empty list, so a refusal for want of files
    // still carries what went wrong with each input.
    const InputFiles files = ExpandInputs(inputs);
    for (const std::string& error : files.errors) {
        outcome.errors.push_back(error);
    }
    if (files.files.empty()) {
        outcome.refusal.emplace_back("there are no PDF files to search");
        return outcome;
    }

    QProgressDialog progress(QApplication::translate("SequenceRun", "Starting..."),
                             QApplication::translate("SequenceRun", "Cancel"), 0,
                             static_cast<int>(files.files.size()), parent);
    progress.setWindowTitle(QApplication::translate("SequenceRun", "Run Sequence"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Otherwise reaching the maximum would reset and hide the dialog; it goes when this function
    // returns.
    progress.setAutoReset(false);
    std::atomic<bool> cancel{false};
    ProgressObserver observer(progress, cancel, outcome.errors);
    outcome.totals = runner.Run(files.files, observer, nullptr, &cancel);
    progress.setValue(progress.maximum());
    return outcome;
}

}  // namespace host::window
