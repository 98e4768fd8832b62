// "lintel grep PATTERN FILE...": matching lines on standard output, with the
// options pdfgrep's users know. The plug-in searches and formats; the host
// names the files, decides on colour and gives it standard output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host/batch/BatchOptions.h"
#include "platform/sdk/CommandCabinets.h"

namespace host {

// A page range as pdfgrep takes it: "1-3,7,9-", pages counted from 1.
struct PageSpan {
    std::int32_t first = 1;
    // 0: to the last page.
    std::int32_t last = 0;
};

struct GrepOptions {
    std::vector<std::string> patterns;
    std::vector<std::string> patternFiles;
    std::string settingsFile;
    bool fixedStrings = false;
    bool ignoreCase = false;
    bool wholeWords = false;
    sdk::printing::Mode mode = sdk::printing::Mode::Lines;
    // Nothing: names when there is more than one file.
    std::optional<bool> fileNames;
    bool pageNumbers = false;
    bool nullAfterName = false;
    std::int32_t maxCount = 0;
    std::int32_t linesBefore = 0;
    std::int32_t linesAfter = 0;
    bool recursive = false;
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    std::vector<PageSpan> pages;
    // "auto", "always" or "never".
    std::string color = "auto";
    // Tried on encrypted documents, in order.
    std::vector<std::string> passwords;
    CacheOptions cache;
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;
};

// The arguments after "grep"; raises UsageError for what cannot be used.
[[nodiscard]] GrepOptions ParseGrepOptions(const std::vector<std::string>& arguments);

// Runs once the plug-ins are loaded; 0 when something matched, 1 when
// nothing did, 2 on an error (0 with -q once something matched).
int RunGrep(const GrepOptions& options);

}  // namespace host
