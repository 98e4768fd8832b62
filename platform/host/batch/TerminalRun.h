// A run on the terminal: while it lives, the host's alerts and the console
// text of scripts print as lines above the progress bar on standard error,
// and the host's document progress monitor is that bar when standard error
// is a terminal. The host's settings are restored when it ends.
#pragma once

#include "platform/host/batch/TerminalProgress.h"
#include "platform/sdk/ProgressMonitor.h"

namespace host {

class TerminalRun {
public:
    explicit TerminalRun(bool runScripts);
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    TerminalProgress& progress() { return progress_; }
    // Null when standard error is no terminal.
    const sdk::ProgressMonitor* monitor() const { return monitor_; }

private:
    TerminalProgress progress_;
    const sdk::ProgressMonitor* monitor_;
};

}  // namespace host
