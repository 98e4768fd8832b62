#include "plugin/processing/ProcessingDriver.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "common/FolderWalk.h"
#include "plugin/base/FilePaths.h"
#include "plugin/base/TextUtilities.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/engine/DocumentSearch.h"
#include "plugin/host/HostFiles.h"
#include "plugin/host/HostServices.h"
#include "plugin/processing/ProcessingLog.h"
#include "plugin/processing/RuleActions.h"
#include "plugin/processing/RunMonitor.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;

// Asked of the host, as for every input item; a failed query means "not a folder".
bool IsFolder(const std::string& path) {
    bool folder = false;
    HostErrorFrame([&] {
        const sdk::ItemProperties properties = HostGetItemProperties(CHostPath::FromText(path));
        folder = properties.exists && properties.isFolder;
    });
    return folder;
}

// Lists the files of each folder the walk enters whose names end in the
// extension, and names the folders below it the host calls folders.
class CFolderScan final : public common::FolderWalk::Visitor {
public:
    CFolderScan(const std::string& extension, std::vector<std::string>& files, bool recursive)
        : suffix_(std::string(1, '.').append(AsciiLower(extension))),
          files_(files),
          listed_(files.begin(), files.end()),
          recursive_(recursive) {}

    std::vector<fs::path> Listed(const fs::path& folder, const common::FolderListing& listing) override {
        const std::string prefix = Prefix(folder.string());
        for (const std::string& name : listing.names) {
            if (AsciiLower(name).ends_with(suffix_) && listed_.insert(prefix + name).second) {
                files_.push_back(prefix + name);
            }
        }
        std::vector<fs::path> subfolders;
        if (!recursive_) {
            return subfolders;
        }
        for (const std::string& name : listing.names) {
            if (IsFolder(prefix + name)) {
                subfolders.emplace_back(prefix + name);
            }
        }
        return subfolders;
    }

    // A folder that cannot be examined gives no files; the scan goes on
    // with the others.
    void NotEntered(const fs::path& /*folder*/, std::error_code /*error*/) override {}

private:
    static std::string Prefix(const std::string& folder) {
        std::string prefix = folder;
        while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\t')) {
            prefix.pop_back();
        }
        if (prefix.empty() || prefix.back() != '/') {
            prefix += '/';
        }
        return prefix;
    }

    std::string suffix_;
    std::vector<std::string>& files_;
    std::set<std::string> listed_;
    bool recursive_;
};

}  // namespace

void ScanFolder(const std::string& folder, const std::string& extension, std::vector<std::string>& files,
                bool recursive) {
    if (folder.empty() || !IsFolder(folder)) {
        return;
    }
    CFolderScan scan(extension, files, recursive);
    common::FolderWalk(scan).Walk(folder);
}

bool ProcessFile(CSearchSettings& settings, const std::string& path) {
    if (!PathExists(path)) {
        return false;
    }
    CAcrobatDoc document;
    if (!document.Open(path)) {
        return false;
    }
    const bool searched = ProcessDocument(settings, document);
    document.Close();
    return searched;
}

bool ProcessDocument(CSearchSettings& settings, CAcrobatDoc& document) {
    CSearchResults unread;
    return ProcessDocument(settings, document, unread);
}

bool ProcessDocument(CSearchSettings& settings, CAcrobatDoc& document, CSearchResults& results) {
    if (!document.IsOpen()) {
        return false;
    }
    ++settings.DocumentsProcessed;
    LogEntry("Processing document", document.Path());
    const std::size_t before = settings.MatchCount();
    CSearchProblems problems;
    const bool searched =
        SearchDocument(document, settings.Rules, settings.CountLineEnds, RecordInto(results), problems);
    const std::size_t after = settings.MatchCount();
    const std::string path = document.Path();
    // The report lists the run's errors together, so each names its document
    // as the errors of the rule actions do.
    const std::string ofDocument = ", document: " + path;
    for (const std::string& error : problems.Errors()) {
        settings.Errors.push_back(error + ofDocument);
        LogEntry("Error", error + ofDocument);
    }
    for (const std::string& warning : problems.Warnings()) {
        settings.Errors.push_back(warning + ofDocument);
        LogEntry("Warning", warning + ofDocument);
    }

    if (after == before && problems.Incomplete()) {
        // Pages went unsearched: finding nothing in the rest proves nothing,
        // so the document is neither listed nor handed to the no-match rule.
        LogEntry("Document not searched whole", "");
    } else if (after == before) {
        if (settings.UseNoMatchRule) {
            ApplyRuleActions(settings, settings.NoMatchRule, document, path);
        }
        settings.FilesWithoutMatches.push_back(path);
        LogEntry("No matches found in the document", "");
    } else {
        LogNumberEntry("Number of text matches found", static_cast<std::int32_t>(after - before));
        ApplyMatchingRuleActions(settings, document, path);
    }
    // A failing file script is told like a failing rule script: silence
    // would pass for a document the script had handled.
    if (settings.ExecuteFileCode && !settings.FileCode.empty() &&
        RunFileScript(document, settings.FileCode) != kScriptDone) {
        const std::string text = "Error occured while executed file JavaScript code" + ofDocument;
        settings.Errors.push_back(text);
        LogEntry("Error", text);
    }
    FlushLog();
    return searched;
}

namespace {

class CUnobserved final : public CInputListObserver {
public:
    void FileDone(const std::string&, bool) override {}
};

// Processes the file as ProcessFile does; false only when it could not be opened.
bool ProcessOpened(CSearchSettings& settings, const std::string& path) {
    CAcrobatDoc document;
    if (!PathExists(path) || !document.Open(path)) {
        return false;
    }
    ProcessDocument(settings, document);
    document.Close();
    return true;
}

}  // namespace

void ProcessInputList(CSearchSettings& settings, const std::vector<std::string>& inputs,
                      CProgressMonitorWrapper& monitor) {
    CUnobserved unobserved;
    ProcessInputList(settings, inputs, monitor, unobserved);
}

void ProcessInputList(CSearchSettings& settings, const std::vector<std::string>& inputs,
                      CProgressMonitorWrapper& monitor, CInputListObserver& observer) {
    if (inputs.empty()) {
        return;
    }
    monitor.BeginOperation();
    monitor.SetDuration(static_cast<std::int32_t>(inputs.size()));
    std::int32_t announced = 0;
    // Shows the file and asks whether to stop before it is opened.
    auto announce = [&](const std::string& path) {
        monitor.SetText(FileName(path));
        monitor.SetCurrentValue(announced);
        ++announced;
        return !monitor.IsCancelled();
    };
    for (const std::string& input : inputs) {
        if (IsFolder(input)) {
            std::vector<std::string> files;
            ScanFolder(input, "pdf", files, true);
            monitor.SetDuration(monitor.Duration() + static_cast<std::int32_t>(files.size()) - 1);
            for (const std::string& file : files) {
                if (!announce(file)) {
                    monitor.EndOperation();
                    return;
                }
                observer.FileDone(file, ProcessOpened(settings, file));
            }
        } else {
            if (!announce(input)) {
                break;
            }
            observer.FileDone(input, ProcessOpened(settings, input));
        }
    }
    monitor.EndOperation();
}

void ProcessInputList(CSearchSettings& settings, const std::vector<std::string>& inputs) {
    const std::unique_ptr<CProgressMonitorWrapper> monitor = MakeRunMonitor();
    ProcessInputList(settings, inputs, *monitor);
}

}  // namespace lintel
