// A batch sequence run from the window: its commands prepared, then the
// documents one at a time under a progress dialog whose Cancel stops the
// run before the next document.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "platform/host/batch/BatchSequence.h"

namespace host::window {

struct SequenceRunOutcome {
    // Why the sequence cannot run, one line each; nothing ran then.
    std::vector<std::string> refusal;
    BatchTotals totals;
    // One line per failure, each beginning with its document or input.
    std::vector<std::string> errors;

    // The run's line as the command line prints it at the end.
    std::string Summary() const;
};

// inputs are PDF files and folders, as the command line takes them.
SequenceRunOutcome RunSequence(const BatchSequence& sequence, const std::vector<std::string>& inputs,
                               QWidget* parent);

}  // namespace host::window
