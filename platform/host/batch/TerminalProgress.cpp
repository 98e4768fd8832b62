/*
 * Draws one progress line on a terminal and redraws it in place. Calls arrive by Show or through
 * the callbacks of monitor_, which change the outer or the inner operation and then call Redraw.
 * Redraw joins the two into one share, has RenderProgressLine build the text and writes it only if
 * it changed. drawn_ tells whether a line is on the screen, so Clear and PrintLine know whether
 * there is one to erase or to bring back.
 */
#include "platform/host/batch/TerminalProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/host/batch/TerminalText.h"

namespace host {
namespace {

constexpr std::size_t kDefaultWidth = 80;
constexpr std::size_t kBarCells = 24;

std::size_t TerminalWidth(std::FILE* stream) {
    winsize size{};
    // A terminal may answer with 0 columns when it does not know its size; that also falls back to
    // the default.
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return kDefaultWidth;
}

// Bytes of the last count characters of UTF-8 text, from a character start.
std::string_view Tail(std::string_view text, std::size_t columns) {
    std::size_t characters = 0;
    std::size_t start = text.size();
    while (start > 0 && characters < columns) {
        --start;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the others are counted.
        // Stopping right after one is counted keeps the cut at a character's start.
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
            ++characters;
        }
    }
    return text.substr(start);
}

std::size_t Columns(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TerminalProgress& Of(void* data) {
    return *static_cast<TerminalProgress*>(data);
}

}  // namespace

// With done 2, total 4 and partDone 0.5 the share is 2.5 / 4 = 0.625, which fills 15 of the 24
// cells. A total below zero is shown as 0 and done is kept within it.
std::string RenderProgressLine(std::int64_t done, std::int64_t total, std::string_view name,
                               std::string_view detail, std::size_t width, double partDone, double atLeast) {
    const std::int64_t shownTotal = std::max<std::int64_t>(total, 0);
    const std::int64_t shownDone = std::clamp<std::int64_t>(done, 0, shownTotal);
    const double part = shownDone < shownTotal ? std::clamp(partDone, 0.0, 1.0) : 0.0;
    const double share =
        shownTotal == 0 ? 0.0 : (static_cast<double>(shownDone) + part) / static_cast<double>(shownTotal);
    // The conversion rounds down, so the last cell is filled only when the share reaches 1.
    const std::size_t filled =
        static_cast<std::size_t>(std::clamp(std::max(share, atLeast), 0.0, 1.0) * kBarCells);
    // A name means that document is being worked on, so it is counted already: the first of 4
    // shows as 1/4 and not 0/4. The bar still uses what is done.
    const std::int64_t counted = name.empty() ? shownDone : std::min(shownDone + 1, shownTotal);
    std::string line(1, '[');
    line.append(filled, '#').append(kBarCells - filled, '-');
    line += "] " + std::to_string(counted) + "/" + std::to_string(shownTotal);
    std::string tail;
    if (!detail.empty()) {
        tail.append("  ").append(detail);
    }
    // The detail is dropped whole when it does not fit, which leaves its room to the name.
    if (Columns(line) + Columns(tail) > width) {
        tail.clear();
    }
    const std::size_t used = Columns(line) + Columns(tail);
    if (!name.empty() && used + 3 < width) {
        const std::size_t room = width - used - 2;
        line += "  ";
        if (Columns(name) <= room) {
            line += name;
        } else {
            line += "...";
            line += Tail(name, room - 3);
        }
    }
    return line + tail;
}

// The other constructor sets active_ to true, so the test has to come after it. On a stream that
// is no terminal no bar is drawn, but PrintLine still writes its lines.
TerminalProgress::TerminalProgress(std::FILE* stream) : TerminalProgress(stream, TerminalWidth(stream)) {
    active_ = ::isatty(::fileno(stream)) != 0;
}

TerminalProgress::TerminalProgress(std::FILE* stream, std::size_t width)
    : stream_(stream), active_(true), width_(width) {
    // The callbacks capture nothing so that they convert to plain function pointers; the object
    // comes back through data. As data holds this address, the monitor is usable only while the
    // object lives and stays where it is.
    monitor_.BeginOperation = [](void* data) { Of(data).Begin(); };
    monitor_.EndOperation = [](void* data) { Of(data).End(); };
    monitor_.SetDuration = [](void* data, std::int32_t duration) {
        Of(data).Current().total = duration;
        Of(data).Redraw();
    };
    monitor_.SetCurrentValue = [](void* data, std::int32_t value) {
        Of(data).Current().done = value;
        Of(data).Redraw();
    };
    monitor_.SetText = [](void* data, const char* text) {
        Of(data).Current().text = text != nullptr ? text : "";
        Of(data).Redraw();
    };
    monitor_.data = this;
}

TerminalProgress::~TerminalProgress() {
    Clear();
}

void TerminalProgress::Show(std::int64_t done, std::int64_t total, std::string_view name,
                            std::string_view detail) {
    shown_ = true;
    outer_ = {done, total, std::string(name)};
    detail_ = std::string(detail);
    Redraw();
}

// An operation begun while a line is shown is nested in it; otherwise it becomes the outer one.
// All nested levels share the one inner_, so a deeper one starts it afresh.
void TerminalProgress::Begin() {
    if (shown_) {
        ++nested_;
        inner_ = {};
    } else {
        shown_ = true;
        outer_ = {};
        detail_.clear();
    }
    Redraw();
}

// Calls pair with Begin: nested operations are closed first, and only the End of the outermost one
// takes the line away.
void TerminalProgress::End() {
    if (nested_ > 0) {
        --nested_;
        inner_ = {};
        Redraw();
    } else {
        shown_ = false;
        Clear();
    }
}

void TerminalProgress::Redraw() {
    if (!active_ || !shown_) {
        return;
    }
    const bool inner = nested_ > 0;
    // The inner operation's own text wins over the detail given to Show, as long as it has one.
    const std::string& detail = inner && !inner_.text.empty() ? inner_.text : detail_;
    const double partDone = inner && inner_.total > 0
                                ? static_cast<double>(inner_.done) / static_cast<double>(inner_.total)
                                : 0.0;
    if (outer_.total > 0) {
        const double share = (static_cast<double>(std::clamp<std::int64_t>(outer_.done, 0, outer_.total)) +
                              (outer_.done < outer_.total ? std::clamp(partDone, 0.0, 1.0) : 0.0)) /
                             static_cast<double>(outer_.total);
        // Keeps the bar from running back. With 1 of 4 done and the inner operation half through,
        // the share is 0.375, or 9 cells; when that operation ends and inner_ is emptied, the
        // share falls to 0.25, but 9 cells stay filled.
        reached_ = std::max(reached_, share);
    }
    // The width leaves the last column free: a full line would wrap on some terminals.
    std::string line = RenderProgressLine(outer_.done, outer_.total, OneLine(outer_.text), OneLine(detail),
                                          width_ > 1 ? width_ - 1 : 1, partDone, reached_);
    // Values often change without changing the text, and writing the same line again would only
    // cost output.
    if (drawn_ && line == lastLine_) {
        return;
    }
    // The carriage return goes back to the first column, and the escape sequence erases from the
    // end of the new text, so nothing of a longer line before it remains.
    std::fprintf(stream_, "\r%s\x1b[K", line.c_str());
    std::fflush(stream_);
    lastLine_ = std::move(line);
    drawn_ = true;
}

void TerminalProgress::Clear() {
    if (active_ && drawn_) {
        std::fputs("\r\x1b[K", stream_);
        std::fflush(stream_);
    }
    // Makes the next Redraw write even if its text equals lastLine_, since the screen no longer
    // shows it.
    drawn_ = false;
}

void TerminalProgress::PrintLine(std::string_view line) {
    // Read before Clear, which resets drawn_. The bar is erased, the line takes its place and the
    // bar is drawn again below.
    const bool redraw = drawn_;
    Clear();
    const std::string safe = TerminalSafe(line);
    std::fprintf(stream_, "%s\n", safe.c_str());
    std::fflush(stream_);
    if (redraw) {
        Redraw();
    }
}

}  // namespace host
