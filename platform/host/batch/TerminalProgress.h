// A one-line progress bar on a terminal: the bar, "k/n", a name and a
// detail such as the matches so far. It draws nothing when its stream is
// not a terminal, so that logs and pipes stay clean.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/sdk/ProgressMonitor.h"

namespace host {

// The line for done of total steps, fitted into width columns (at least a
// bar and the count); the name is shortened from its start when it does not
// fit. With a name the count is that of the step in hand (done + 1), whose
// part already done (0 to 1) fills the bar further. The bar is filled at
// least to the share atLeast (0 to 1) of its cells.
std::string RenderProgressLine(std::int64_t done, std::int64_t total, std::string_view name,
                               std::string_view detail, std::size_t width, double partDone = 0,
                               double atLeast = 0);

class TerminalProgress {
public:
    // Draws on stream when it is a terminal.
    explicit TerminalProgress(std::FILE* stream);
    // Draws on stream whatever it is (for tests), in width columns.
    TerminalProgress(std::FILE* stream, std::size_t width);
    // Leaves the terminal without a half-drawn line.
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    bool active() const { return active_; }

    // done steps of total finished; name is the one in hand.
    void Show(std::int64_t done, std::int64_t total, std::string_view name, std::string_view detail = {});
    // Erases the bar.
    void Clear();
    // Writes a whole line to the stream (drawn or not), above the bar.
    void PrintLine(std::string_view line);

    // The host's progress monitor over this bar: the duration is the total,
    // the current value the number done, the text the name. An operation
    // begun while another is shown (the pages of the document at hand, say)
    // shows as the detail until it ends.
    const sdk::ProgressMonitor& Monitor() const { return monitor_; }

private:
    struct Step {
        std::int64_t done = 0;
        std::int64_t total = 0;
        std::string text;
    };

    void Begin();
    void End();
    // The step the monitor's calls change: the innermost one begun.
    Step& Current() { return nested_ > 0 ? inner_ : outer_; }
    void Redraw();

    std::FILE* stream_;
    bool active_;
    std::size_t width_;
    bool drawn_ = false;
    std::string lastLine_;
    bool shown_ = false;
    int nested_ = 0;
    Step outer_;
    std::string detail_;
    Step inner_;
    // The share of the bar filled so far: within one run it never shrinks,
    // though the total may grow (folders expanded as the run goes) and a
    // document's pages start again from nothing.
    double reached_ = 0;
    sdk::ProgressMonitor monitor_{};
};

}  // namespace host
