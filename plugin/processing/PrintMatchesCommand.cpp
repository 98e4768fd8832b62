/*
 * Searches one document and streams its matches, formatted, to an output sink the host supplies.
 * ProcessDocumentWithParams loads the rules from the parameters and the print options from the
 * config cabinet, then runs SearchDocument with a consumer that records each match and passes it
 * to CPageCollector. The collector groups matches by page and gives each finished page to
 * CMatchPrinter, whose text goes to the sink. The last page has to be flushed before the printer
 * finishes, and the sink is flushed after both.
 */
#include "plugin/processing/PrintMatchesCommand.h"

#include <optional>
#include <utility>

#include "platform/sdk/OutputSink.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/engine/AcrobatDoc.h"
#include "plugin/engine/DocumentSearch.h"
#include "plugin/host/HostServices.h"
#include "plugin/processing/MatchPrinter.h"
#include "plugin/processing/RunChecks.h"

namespace lintel {
namespace {

namespace printing = sdk::printing;

// Turns the config cabinet into print options; without a cabinet the defaults of CPrintOptions
// stand.
CPrintOptions PrintOptionsOf(const CCabinetRef& config) {
    CPrintOptions options;
    if (!config) {
        return options;
    }
    const std::int32_t mode = config.GetInteger(printing::kMode, 0);
    // An integer outside the enum's range is ignored, so the cast below cannot yield a mode that
    // does not exist.
    if (mode >= static_cast<std::int32_t>(printing::Mode::Lines) &&
        mode <= static_cast<std::int32_t>(printing::Mode::Json)) {
        options.mode = static_cast<printing::Mode>(mode);
    }
    options.fileNames = config.GetBool(printing::kFileNames, false);
    options.pageNumbers = config.GetBool(printing::kPageNumbers, false);
    options.color = config.GetBool(printing::kColor, false);
    options.nullAfterName = config.GetBool(printing::kNullAfterName, false);
    // Negative counts are raised to 0 here and in the two lines below, so -3 reads as 0.
    options.maxCount = std::max(0, config.GetInteger(printing::kMaxCount, 0));
    options.linesBefore = std::max(0, config.GetInteger(printing::kLinesBefore, 0));
    options.linesAfter = std::max(0, config.GetInteger(printing::kLinesAfter, 0));
    if (const CCabinetRef ranges = config.GetCabinet(printing::kPageRanges)) {
        // Ranges lie flat under the keys "0", "1", "2" and so on, two to a range. With five keys
        // the pairs are 0 and 1, then 2 and 3; the fifth key has no partner and is left out.
        for (std::int32_t index = 0; index + 1 < ranges.NumKeys(); index += 2) {
            options.pageRanges.emplace_back(ranges.GetInteger(std::to_string(index).c_str(), 1),
                                            ranges.GetInteger(std::to_string(index + 1).c_str(), 0));
        }
    }
    return options;
}

// Gives the name to print for a document: the host's own name for that path if the config holds
// one, otherwise the path itself.
std::string NameOf(const CCabinetRef& config, const std::string& path) {
    const CCabinetRef names = config ? config.GetCabinet(printing::kNames) : CCabinetRef();
    if (names && names.Has(path.c_str())) {
        return names.GetHostText(path.c_str());
    }
    return path;
}

// Asks the host twice, first without a buffer for the length and then for the text. The extra
// character leaves room for a terminator, which the resize cuts off again. If the host raises an
// error, the label is the page's number counted from 1, so index 0 gives "1".
std::string PageLabel(sdk::Document document, std::int32_t pageIndex) {
    return HostTry([&] {
               const std::size_t length = Host().model->DocGetPageLabel(document, pageIndex, nullptr, 0);
               std::string label(length + 1, '\0');
               Host().model->DocGetPageLabel(document, pageIndex, label.data(), label.size());
               label.resize(length);
               return label;
           })
        .value_or(std::to_string(pageIndex + 1));
}

// Gathers the matches of the page at hand, with a copy of its text, and
// hands each page to the printer once the search has left it.
class CPageCollector {
public:
    // The printer is held by reference and must outlive the collector.
    CPageCollector(CMatchPrinter& printer, sdk::Document document, bool labels)
        : printer_(printer), document_(document), labels_(labels) {}

    void Add(std::int32_t pageIndex, const CTextMatchSpan& span, CFindTextEntryW&& record,
             const CTextSearcher& searcher) {
        // A change of page index is the only sign that a page is complete: matches on pages 2, 2
        // and 5 print page 2 when the match on 5 arrives. Text and line starts are taken at a
        // page's first match, while the searcher still stands on that page.
        if (!page_ || page_->index != pageIndex) {
            Flush();
            page_.emplace();
            page_->index = pageIndex;
            // Copied only for a printer that prints lines: counting, say,
            // would copy every page with a match for nothing.
            if (printer_.NeedsPageText()) {
                page_->text = searcher.PageText();
                page_->lineStarts = searcher.LineStarts();
            }
            if (labels_) {
                page_->label = PageLabel(document_, pageIndex);
            }
        }
        page_->matches.push_back({span.start, span.length, std::move(record.text), record.rect});
    }

    // Prints the page held, if there is one. It must also be called after the search, since no
    // further match comes to push out the last page.
    void Flush() {
        if (page_) {
            printer_.PrintPage(std::move(*page_));
            // Moving the page out leaves the optional engaged, so without the reset the next Flush
            // would print an emptied page.
            page_.reset();
        }
    }

private:
    CMatchPrinter& printer_;
    sdk::Document document_;
    bool labels_;
    std::optional<CPrintedPage> page_;
};

}  // namespace

CBatchCommandPrintMatches::CBatchCommandPrintMatches()
    : CBatchCommand(sdk::commands::kPrintMatches, "Print Matches") {}

bool CBatchCommandPrintMatches::ShowSettingsDialog(const CCabinetRef&) {
    return true;
}

std::vector<std::string> CBatchCommandPrintMatches::ValidateParams(const CCabinetRef& params) {
    CSearchSettings settings;
    // Parameters that already have problems end the check here; the checks before a run need
    // settings that could be read.
    if (std::vector<std::string> problems = ProblemsOfParams(params, settings); !problems.empty()) {
        return problems;
    }
    // Nothing is written but to the output: the report's checks do not apply.
    settings.CreateReport = false;
    return ProblemsBeforeRun(settings, CTermsCheck::RulesOnly);
}

CDocumentOutcome CBatchCommandPrintMatches::ProcessDocumentWithParams(sdk::Document document,
                                                                      const CCabinetRef& params,
                                                                      const sdk::ProgressMonitor*,
                                                                      const CCabinetRef&) {
    // Parameters that are absent or do not load give an empty outcome, and nothing is searched or
    // written.
    CSearchSettings settings;
    if (!params || !settings.LoadFromCabinet(params)) {
        return {};
    }
    // The sink belongs to the host and is only borrowed. With no config or no sink the search
    // still runs and counts, and the text is dropped.
    const auto* sink = config_ ? static_cast<const sdk::OutputSink*>(
                                     config_.GetPointer(printing::kOutput, printing::kOutputType))
                               : nullptr;
    const CAcrobatDoc attached = CAcrobatDoc::Attach(document);
    const std::string path = attached.Path();
    const CPrintOptions options = PrintOptionsOf(config_);
    CMatchPrinter printer(options, NameOf(config_, path), [sink](std::string_view text) {
        if (sink != nullptr && sink->Write != nullptr) {
            sink->Write(sink->data, text.data(), text.size());
        }
    });
    // Page labels are fetched for JSON output alone, which spares the other modes the host calls.
    CPageCollector pages(printer, document, options.mode == printing::Mode::Json);
    const MatchConsumer consumer = [&](const CAcrobatPage& page, const CTextMatchSpan& span,
                                       std::u16string_view text, const std::u16string& pageText,
                                       CMatchContext& context) {
        // Tested before RecordMatch, so a match that will not be printed leaves no record.
        // Returning true lets the search go on to later matches.
        if (!printer.Wants() || context.searcher == nullptr || !options.Counts(page.PageNumber())) {
            return true;
        }
        // RecordMatch need not add a record, so growth of the list tells whether there is one to
        // print. If the list goes from 0 to 1, that record moves to the page and the list returns
        // to 0.
        const std::size_t before = context.rule.Results.size();
        const bool goOn = RecordMatch(page, span, text, pageText, context);
        if (context.rule.Results.size() > before) {
            pages.Add(page.PageNumber(), span, std::move(context.rule.Results.back()), *context.searcher);
            // The record is printed; keeping it would only grow with the document.
            context.rule.Results.pop_back();
        }
        return goOn;
    };
    CSearchProblems problems;
    SearchDocument(attached, settings.Rules, settings.CountLineEnds, consumer, problems);
    // The order matters: the last page reaches the printer before Finish, and the sink is flushed
    // once the printer has nothing more to write.
    pages.Flush();
    printer.Finish();
    if (sink != nullptr && sink->Flush != nullptr) {
        sink->Flush(sink->data);
    }

    CDocumentOutcome outcome;
    outcome.matches = printer.Matches();
    const std::string ofDocument = ", document: " + path;
    for (const std::string& error : problems.Errors()) {
        outcome.errors.push_back(error + ofDocument);
    }
    // The outcome has a single list for messages, so warnings join the errors, each naming its
    // document.
    for (const std::string& warning : problems.Warnings()) {
        outcome.errors.push_back(warning + ofDocument);
    }
    return outcome;
}

CBatchCommandPrintMatches& PrintMatchesCommand() {
    static CBatchCommandPrintMatches command;
    return command;
}

}  // namespace lintel
