// Lets a report and its CSV file grow in place without risking what they
// already hold. Before either is written at its end, a small journal beside
// the report records how long each file was; it is removed once both are
// whole. A run that was killed part-way leaves the journal behind, and the
// next run cuts the files back to those lengths before it touches them.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lintel {

class CAppendJournal {
public:
    struct Entry {
        std::filesystem::path path;
        dev_t device = 0;
        ino_t inode = 0;
        // Cut back to length, then tail written after it (the closing
        // text an append took off the report).
        off_t length = 0;
        std::string tail;
    };

    explicit CAppendJournal(const std::filesystem::path& report);
    // Removes the journal: what it guarded is either whole or cut back.
    ~CAppendJournal();
    CAppendJournal(const CAppendJournal&) = delete;
    CAppendJournal& operator=(const CAppendJournal&) = delete;

    // The journal's own file, hidden beside the report.
    static std::filesystem::path PathFor(const std::filesystem::path& report);

    // Cuts back the files of a journal an interrupted run left, and removes
    // it. Only a file that is still the one recorded and not shorter than
    // its recorded length is cut. The caller holds the report's lock, under
    // which the report's CSV file is written too.
    static void Recover(const std::filesystem::path& report);
    // Removes the replacement files of the report that runs which were
    // killed left beside it. It reads the whole folder, so a run does it
    // once, not for every document. The caller holds the report's lock.
    static void RemoveLeftoverReplacements(const std::filesystem::path& report);

    // Whether a journal left by an interrupted run holds the file now at
    // report: then it is a report of this system, whatever its end holds.
    static bool GuardsInterruptedAppend(const std::filesystem::path& report);

    // The file's present length and identity, to be recorded; false when it
    // cannot be examined.
    static bool Describe(const std::filesystem::path& path, Entry& entry);

    // Writes the journal for entries, replacing an earlier one whole. The
    // error number, 0 for success.
    int Record(const std::vector<Entry>& entries);

private:
    std::filesystem::path path_;
    bool recorded_ = false;
};

}  // namespace lintel
