/*
 * Turns the matches of a document's pages into grep-style text and hands it to a writer callback.
 * PrintPage takes the pages in order: it skips those outside the page ranges, settles overlaps,
 * cuts the rest to the match limit, adds them to the running total and then prints in the way the
 * mode asks. Finish comes once after the last page, for the modes that print from the total. The
 * total and the note that a group of lines was printed carry over from page to page, so one
 * printer serves one document.
 */
#include "plugin/processing/MatchPrinter.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "plugin/base/Utf8Codec.h"

namespace lintel {
namespace {

using Mode = sdk::printing::Mode;

// The colours grep uses: file name, page number, separator, match.
constexpr std::string_view kNameColor = "35";
constexpr std::string_view kPageColor = "32";
constexpr std::string_view kSeparatorColor = "36";
constexpr std::string_view kMatchColor = "01;31";

bool IsLineSeparator(char16_t unit) {
    return unit == u' ' || unit == u'\n';
}

std::string Points(sdk::Fixed value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value) / sdk::kFixedOne);
    return buffer;
}

// The line of the page text that holds position: the last that begins at or before it.
std::size_t LineOf(const std::vector<std::int32_t>& lineStarts, std::int32_t position) {
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), position);
    return after == lineStarts.begin() ? 0 : static_cast<std::size_t>(after - lineStarts.begin() - 1);
}

// Several patterns find their matches each on its own; what grep prints is
// the text that any of them matched, once: in page order, the leftmost match
// first and the longest of those that start together, and a match that
// overlaps one already kept left out.
void KeepLeftmostLongest(std::vector<CPrintedMatch>& matches) {
    std::stable_sort(matches.begin(), matches.end(), [](const CPrintedMatch& a, const CPrintedMatch& b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    // The end of the last kept match, captured by reference so that copies of the predicate share
    // it. Given as start+length, 0+5, 0+3, 4+4 and 5+2 leave 0+5 and 5+2: a match that begins
    // exactly where the kept one ends does not overlap it.
    std::int32_t keptEnd = 0;
    std::erase_if(matches, [&keptEnd](const CPrintedMatch& match) {
        if (match.start < keptEnd) {
            return true;
        }
        keptEnd = match.start + match.length;
        return false;
    });
}

}  // namespace

std::string JsonString(std::string_view utf8) {
    std::string quoted(1, '"');
    for (const char c : utf8) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                // The cast matters where char is signed: the bytes of multi-byte UTF-8 characters
                // would be negative there and be escaped as control characters. They pass through
                // unchanged instead.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    quoted += escaped;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + '"';
}

bool CPrintOptions::Counts(std::int32_t pageIndex) const {
    if (pageRanges.empty()) {
        return true;
    }
    const std::int32_t page = pageIndex + 1;
    return std::any_of(pageRanges.begin(), pageRanges.end(), [page](const auto& range) {
        // Both ends are inclusive and a last page of 0 leaves the range open: the pair 3, 0 takes
        // in page index 2 and all after it.
        return page >= range.first && (range.second == 0 || page <= range.second);
    });
}

CMatchPrinter::CMatchPrinter(const CPrintOptions& options, std::string name, Writer writer)
    : options_(options), name_(std::move(name)), writer_(std::move(writer)) {}

std::string CMatchPrinter::Colored(std::string_view code, std::string_view text) const {
    if (!options_.color || text.empty()) {
        return std::string(text);
    }
    // The sequence ESC[K after each colour change clears to the end of the line, so a background
    // colour does not spill over when the terminal wraps.
    return "\x1b[" + std::string(code) + "m\x1b[K" + std::string(text) + "\x1b[m\x1b[K";
}

std::string CMatchPrinter::Separator(char separator) const {
    return Colored(kSeparatorColor, std::string_view(&separator, 1));
}

std::string CMatchPrinter::NameEnd(char separator) const {
    // The null byte replaces the separator after the name alone; a page number that follows keeps
    // its own separator.
    return options_.nullAfterName ? std::string(1, '\0') : Separator(separator);
}

std::string CMatchPrinter::Prefix(std::int32_t pageIndex, char separator) const {
    std::string prefix;
    if (options_.fileNames) {
        prefix += Colored(kNameColor, name_) + NameEnd(separator);
    }
    // Page counts carry the page number even when it was not asked for, as a bare count would not
    // tell which page it belongs to.
    if (options_.pageNumbers || options_.mode == Mode::PageCount) {
        prefix += Colored(kPageColor, std::to_string(pageIndex + 1)) + Separator(separator);
    }
    return prefix;
}

void CMatchPrinter::PrintPage(CPrintedPage page) {
    if (!options_.Counts(page.index)) {
        return;
    }
    // Overlaps are settled before the limit is applied, so matches that are dropped here do not
    // use it up.
    KeepLeftmostLongest(page.matches);
    if (options_.maxCount > 0) {
        // The min keeps the difference from going negative, which would become a huge size_t. With
        // a limit of 5 and 3 matches so far, room is 2, and a page with 4 matches keeps its first
        // two in page order.
        const auto room = static_cast<std::size_t>(options_.maxCount - std::min(matches_, options_.maxCount));
        if (page.matches.size() > room) {
            page.matches.resize(room);
        }
    }
    if (page.matches.empty()) {
        return;
    }
    matches_ += static_cast<std::int32_t>(page.matches.size());
    switch (options_.mode) {
        case Mode::Lines:
            PrintLines(page);
            break;
        case Mode::OnlyMatching:
            for (const CPrintedMatch& match : page.matches) {
                writer_(Prefix(page.index, ':') + Colored(kMatchColor, EncodeUtf8(match.text)) + "\n");
            }
            break;
        case Mode::PageCount:
            writer_(Prefix(page.index, ':') + std::to_string(page.matches.size()) + "\n");
            break;
        case Mode::Json:
            PrintJson(page);
            break;
        // Nothing is printed per page in these modes; the total raised above is what Finish, or a
        // caller of Matches(), goes by.
        case Mode::Count:
        case Mode::FilesWithMatches:
        case Mode::FilesWithoutMatch:
        case Mode::Quiet:
            break;
    }
}

void CMatchPrinter::PrintLines(const CPrintedPage& page) {
    const std::vector<std::int32_t>& starts = page.lineStarts;
    // A page whose last line ends with a line end has no line after it.
    const bool lastIsEmpty =
        starts.size() > 1 && starts.back() >= static_cast<std::int32_t>(page.text.size());
    // At least one line, so that lineCount - 1 below cannot wrap when there are no line starts.
    // The text "ab\n" with starts 0 and 3 counts as one line, since the second start lies at the
    // end of the text.
    const std::size_t lineCount = std::max<std::size_t>(starts.size() - (lastIsEmpty ? 1 : 0), 1);
    auto lineStart = [&](std::size_t line) { return line < starts.size() ? starts[line] : 0; };
    auto lineEnd = [&](std::size_t line) {
        std::int32_t end =
            line + 1 < starts.size() ? starts[line + 1] : static_cast<std::int32_t>(page.text.size());
        // Trailing spaces and line ends are left out of the printed line; stopping at the line's
        // start makes a blank line come out empty.
        while (end > lineStart(line) && IsLineSeparator(page.text[static_cast<std::size_t>(end - 1)])) {
            --end;
        }
        return end;
    };
    // Lines with a match, and those shown around them.
    std::vector<bool> matched(lineCount, false);
    std::vector<bool> shown(lineCount, false);
    for (const CPrintedMatch& match : page.matches) {
        const std::size_t first = LineOf(starts, match.start);
        // The position of the match's last character, not the one after it, which may already be
        // on the next line. An empty match is treated as one character long, so it marks the line
        // it stands on.
        const std::size_t last = LineOf(starts, match.start + std::max(match.length, 1) - 1);
        for (std::size_t line = first; line <= last && line < lineCount; ++line) {
            matched[line] = true;
            const std::size_t from =
                line - std::min<std::size_t>(line, static_cast<std::size_t>(options_.linesBefore));
            const std::size_t to =
                std::min(lineCount - 1, line + static_cast<std::size_t>(options_.linesAfter));
            for (std::size_t near = from; near <= to; ++near) {
                shown[near] = true;
            }
        }
    }
    const bool context = options_.linesBefore > 0 || options_.linesAfter > 0;
    std::string out;
    for (std::size_t line = 0; line < lineCount; ++line) {
        if (!shown[line]) {
            continue;
        }
        // A group begins where the line above is not shown. The first line of a page always begins
        // a new one, so groups on different pages are parted by "--" too, while none stands before
        // the document's first group.
        if (context && (line == 0 || !shown[line - 1])) {
            if (groupPrinted_) {
                out += Colored(kSeparatorColor, "--") + "\n";
            }
            groupPrinted_ = true;
        }
        const std::int32_t start = lineStart(line);
        const std::int32_t end = lineEnd(line);
        std::string text;
        std::int32_t at = start;
        if (matched[line]) {
            for (const CPrintedMatch& match : page.matches) {
                // The match is clipped to this line, so one that runs over a line end is coloured
                // piece by piece. On a line from 10 to 20, a match 15+10 colours 15 to 20 here and
                // the rest on the following line. This walk relies on the matches being sorted and
                // free of overlaps, as KeepLeftmostLongest leaves them.
                const std::int32_t from = std::max(match.start, at);
                const std::int32_t to = std::min(match.start + match.length, end);
                if (from >= to) {
                    continue;
                }
                text += EncodeUtf8(std::u16string_view(page.text).substr(
                    static_cast<std::size_t>(at), static_cast<std::size_t>(from - at)));
                text += Colored(kMatchColor,
                                EncodeUtf8(std::u16string_view(page.text).substr(
                                    static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))));
                at = to;
            }
        }
        // What follows the last match, or the whole line when it is shown as context only.
        if (at < end) {
            text += EncodeUtf8(std::u16string_view(page.text).substr(static_cast<std::size_t>(at),
                                                                     static_cast<std::size_t>(end - at)));
        }
        // As in grep, a colon marks a matching line and a hyphen a context line.
        out += Prefix(page.index, matched[line] ? ':' : '-') + text + "\n";
    }
    writer_(out);
}

void CMatchPrinter::PrintJson(const CPrintedPage& page) {
    std::string out;
    for (const CPrintedMatch& match : page.matches) {
        // One object a line, whatever the colour and file name options say. The page is numbered
        // from 1 beside its label, and the rectangle runs left, bottom, right, top.
        out += "{\"file\":" + JsonString(name_) + ",\"page\":" + std::to_string(page.index + 1) +
               ",\"label\":" + JsonString(page.label) + ",\"text\":" + JsonString(EncodeUtf8(match.text)) +
               ",\"rect\":[" + Points(match.rect.left) + "," + Points(match.rect.bottom) + "," +
               Points(match.rect.right) + "," + Points(match.rect.top) + "]}\n";
    }
    writer_(out);
}

void CMatchPrinter::Finish() {
    const char end = options_.nullAfterName ? '\0' : '\n';
    switch (options_.mode) {
        case Mode::Count:
            // Printed for a total of zero as well.
            writer_((options_.fileNames ? Colored(kNameColor, name_) + NameEnd(':') : std::string()) +
                    std::to_string(matches_) + "\n");
            break;
        case Mode::FilesWithMatches:
            if (matches_ > 0) {
                writer_(Colored(kNameColor, name_) + end);
            }
            break;
        case Mode::FilesWithoutMatch:
            // Matches on pages outside the ranges were never counted, so a document with matches
            // only there is listed here.
            if (matches_ == 0) {
                writer_(Colored(kNameColor, name_) + end);
            }
            break;
        default:
            break;
    }
}

}  // namespace lintel
