/*
 * Turns search terms into a settings block and stores that block as a command's parameters.
 * SettingsParams looks for terms in what it is handed; if there are some, SettingsFromTerms builds
 * the block and it is stored into a new cabinet, otherwise the parameters are copied.
 */
#include "plugin/processing/TermsSettings.h"

#include <string>
#include <utility>

#include "platform/sdk/CommandCabinets.h"
#include "platform/sdk/HostError.h"

namespace lintel {

CSearchSettings SettingsFromTerms(const CCabinetRef& terms) {
    CSearchSettings settings;
    const bool regularExpressions = terms.GetBool(sdk::terms::kRegularExpressions, true);
    const bool matchCase = terms.GetBool(sdk::terms::kMatchCase, false);
    const bool wholeWords = terms.GetBool(sdk::terms::kWholeWords, false);
    // The dialog keeps its options in the template, so that rules added to
    // the block later take them too.
    settings.RuleTemplate.UseRegExp = regularExpressions;
    settings.RuleTemplate.MatchCase = matchCase;
    settings.RuleTemplate.WholeWords = wholeWords;
    if (const CCabinetRef list = terms.GetCabinet(sdk::terms::kList)) {
        for (std::int32_t index = 0; index < list.NumKeys(); ++index) {
            const std::string key = list.KeyAt(index);
            // Entries that are not text are passed over without an error; a missing list leaves
            // the block with no rules from terms.
            if (list.TypeOf(key.c_str()) == sdk::ValueType::Text) {
                BuildRulesFromTerms(settings, list.GetText(key.c_str()), regularExpressions, matchCase,
                                    wholeWords);
            }
        }
    }
    settings.ReportFile = terms.GetHostText(sdk::terms::kReportFile);
    // The block's own value serves as the default, so a host that leaves this option out gets what
    // a new block has.
    settings.AppendReport = terms.GetBool(sdk::terms::kAppendReport, settings.AppendReport);
    settings.OverwriteReport = terms.GetBool(sdk::terms::kOverwriteReport, settings.OverwriteReport);
    return settings;
}

CCabinet SettingsParams(const CCabinetRef& params) {
    CCabinet kept;
    const CCabinetRef terms = params ? params.GetCabinet(sdk::kTermsKey) : CCabinetRef();
    if (!terms) {
        params.CopyTo(kept.Ref());
        return kept;
    }
    // Only the block made of the terms goes into kept; whatever else params held beside them is
    // not carried over. A failed store raises, so a half-filled cabinet is not returned as
    // settings.
    if (!SettingsFromTerms(terms).StoreToCabinet(kept.Ref())) {
        throw sdk::HostError(sdk::kErrorGeneral, "the settings made of the search terms could not be kept");
    }
    return kept;
}

}  // namespace lintel
