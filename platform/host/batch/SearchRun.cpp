#include "platform/host/batch/SearchRun.h"

#include <cstdio>
#include <iterator>
#include <memory>

#include "platform/host/base/Files.h"
#include "platform/host/base/Host.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/batch/InputFiles.h"
#include "platform/host/batch/RunMessages.h"
#include "platform/host/batch/TerminalRun.h"
#include "platform/host/batch/TerminalText.h"
#include "platform/sdk/CommandCabinets.h"

namespace host {
namespace {

void SetReportMode(Cabinet& cabinet, ReportMode mode, std::string_view append, std::string_view overwrite) {
    cabinet.Put(append, mode == ReportMode::Append);
    cabinet.Put(overwrite, mode == ReportMode::Overwrite);
}

}  // namespace

SearchOptions ParseSearchOptions(const std::vector<std::string>& arguments) {
    enum Own : std::size_t { kSettings, kReport, kAppend, kOverwrite, kNoScripts, kOwnCount };
    static constexpr OptionSpec kOwn[] = {
        {"settings", 's', true}, {"report", 'o', true},    {"append", 'a', false},
        {"overwrite", 0, false}, {"no-scripts", 0, false},
    };
    std::vector<OptionSpec> specs(std::begin(kOwn), std::end(kOwn));
    specs.insert(specs.end(), std::begin(kTermsOptionSpecs), std::end(kTermsOptionSpecs));
    specs.insert(specs.end(), std::begin(kCacheOptionSpecs), std::end(kCacheOptionSpecs));
    const ParsedArguments parsed = ParseOptions(arguments, specs);

    SearchOptions options;
    for (const GivenOption& option : parsed.options) {
        switch (option.spec) {
            case kSettings:
                if (!options.settingsFile.empty()) {
                    throw UsageError(option.name + " is given twice");
                }
                options.settingsFile = option.value;
                break;
            case kReport:
                if (!options.report.empty()) {
                    throw UsageError(option.name + " is given twice");
                }
                options.report = option.value;
                break;
            case kAppend:
            case kOverwrite: {
                const ReportMode mode = option.spec == kAppend ? ReportMode::Append : ReportMode::Overwrite;
                if (options.reportMode != ReportMode::Default && options.reportMode != mode) {
                    throw UsageError("--append and --overwrite do not go together");
                }
                options.reportMode = mode;
                break;
            }
            case kNoScripts:
                options.runScripts = false;
                break;
            default:
                if (!TakeTermsOption(option.spec - kOwnCount, option, options.terms)) {
                    TakeCacheOption(option.spec - kOwnCount - std::size(kTermsOptionSpecs), option,
                                    options.cache);
                }
        }
    }
    CheckCacheOptions(options.cache);
    options.inputs = parsed.operands;
    if (options.settingsFile.empty() == !options.terms.Given() ||
        (!options.terms.terms.empty() && !options.terms.termsFile.empty())) {
        throw UsageError("search needs exactly one of --settings, --terms and --terms-file");
    }
    if (options.terms.termOptionGiven && !options.terms.Given()) {
        throw UsageError("--regexp, --no-regexp, --match-case and --whole-words go with search terms");
    }
    if (options.inputs.empty()) {
        throw UsageError("search needs at least one PDF file or folder");
    }
    return options;
}

Cabinet SearchParameters(const SearchOptions& options) {
    const std::string report = options.report.empty() ? std::string() : AbsolutePath(options.report);
    if (!options.settingsFile.empty()) {
        Cabinet params = SettingsFileParameters(options.settingsFile);
        if (!report.empty()) {
            params.Put("ReportFile", Utf8ToUtf16(report));
            params.Put("CreateReport", true);
        }
        if (options.reportMode != ReportMode::Default) {
            SetReportMode(params, options.reportMode, "AppendReport", "OverwriteReport");
        }
        return params;
    }
    Cabinet params = TermsParameters(TermsOf(options.terms), options.terms.termOptions, report);
    auto* terms = params.Get<std::unique_ptr<Cabinet>>(sdk::kTermsKey);
    SetReportMode(**terms, options.reportMode, sdk::terms::kAppendReport, sdk::terms::kOverwriteReport);
    return params;
}

int RunSearch(const SearchOptions& options) {
    BatchSequence sequence;
    sequence.title = "Search Files";
    try {
        sequence.commands.push_back({sdk::commands::kSearchFiles, SearchParameters(options)});
    } catch (const Failure& failure) {
        return Refuse(failure.what());
    }
    BatchRunner runner;
    if (!PrepareOrRefuse(runner, sequence, options.settingsFile)) {
        return kExitUsage;
    }
    const InputFiles inputs = ExpandInputsSayingMissing(options.inputs);
    if (inputs.files.empty()) {
        return Fail("there are no PDF files to search");
    }

    DocumentResult result;
    {
        const TerminalRun terminal(options.runScripts);
        result = runner.RunAtOnce(inputs.files, terminal.monitor());
    }

    for (const std::string& error : result.errors) {
        std::fprintf(stderr, "%s\n", TerminalSafe(ErrorLine(error)).c_str());
    }
    BatchTotals totals;
    totals.documents = result.documents;
    totals.matches = result.matches;
    totals.failedDocuments = result.documentsWithErrors;
    totals.reports = result.reports;
    std::printf("%s\n", TerminalSafe(Summary(totals)).c_str());
    const bool failed = !inputs.errors.empty() || !result.errors.empty();
    return failed ? kExitFailure : kExitSuccess;
}

}  // namespace host
