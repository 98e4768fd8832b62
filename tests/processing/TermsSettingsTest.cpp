// Search terms handed to a batch command in place of its settings: the
// command makes its own block of them, and a settings block it is handed
// stays as it is.

#include "plugin/processing/TermsSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/batch/TermsParameters.h"
#include "platform/host/cabinet/CabinetHandles.h"
#include "platform/host/cabinet/CabinetJson.h"
#include "tests/fixtures/PlugInSession.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/ScopedEnvironment.h"

namespace lintel {
namespace {

// Runs with the plug-in loaded in a session. The session is declared last and so destroyed first,
// while the environment and the folder it was started with are still in place.
class TermsSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables are set before the session starts, so whatever is looked up through them
        // at loading is found in the temporary folder and not in the user's own.
        environment_.Set("XDG_CONFIG_HOME", (folder_.path() / "config").string());
        environment_.Set("HOME", folder_.path().string());
        session_.emplace();
        ASSERT_TRUE(session_->loaded());
    }

    // The plug-in's own handle on a cabinet the host built.
    static CCabinet Handed(host::Cabinet cabinet) {
        // The cabinet is moved to the heap and its ownership passed to AdoptCabinet. The CCabinet
        // is then built from the handle that comes back, as the plug-in would receive it.
        return CCabinet(host::AdoptCabinet(std::make_unique<host::Cabinet>(std::move(cabinet))));
    }

    static CSearchSettings Loaded(const CCabinetRef& block) {
        CSearchSettings settings;
        EXPECT_TRUE(settings.LoadFromCabinet(block));
        return settings;
    }

    fixtures::TempFolder folder_;
    host::testing::ScopedEnvironment environment_;
    std::optional<fixtures::PlugInSession> session_;
};

// The block the command line used to hand the command itself: the plug-in
// must make the same one of the terms.
TEST_F(TermsSettingsTest, TermsGiveTheBlockTheCommandLineUsedToWrite) {
    // The first case leaves all options at their defaults, which means regular expressions on,
    // case and whole words off. The second turns each one round. An empty report path must leave
    // ReportFile out of the block.
    const struct {
        std::vector<std::string> terms;
        host::TermOptions options;
        std::string report;
        const char* block;
    } cases[] = {
        {{"Invoice \\d", "t(w)o"},
         {},
         "/reports/r.htm",
         R"({"0": {"UseRegExp": true, "MatchCase": false, "WholeWords": false, "RegExp": "Invoice \\d"},
             "1": {"UseRegExp": true, "MatchCase": false, "WholeWords": false, "RegExp": "t(w)o"},
             "NumItems": 2,
             "RuleTemplate": {"UseRegExp": true, "MatchCase": false, "WholeWords": false},
             "AppendReport": true, "CreateReport": true, "CreateCSV": true, "EnableLogging": true,
             "ReportFile": "/reports/r.htm"})"},
        {{"one"},
         {.regularExpressions = false, .matchCase = true, .wholeWords = true},
         "",
         R"({"0": {"UseRegExp": false, "MatchCase": true, "WholeWords": true, "RegExp": "one"},
             "NumItems": 1,
             "RuleTemplate": {"UseRegExp": false, "MatchCase": true, "WholeWords": true},
             "AppendReport": true, "CreateReport": true, "CreateCSV": true, "EnableLogging": true})"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.block);
        const CCabinet params = Handed(host::TermsParameters(test.terms, test.options, test.report));
        // The terms lie in a block of their own under kTermsKey. SettingsFromTerms is given that
        // inner block, while SettingsParams below is given the whole parameters.
        const CSearchSettings made = SettingsFromTerms(params.Ref().GetCabinet(sdk::kTermsKey));
        const CCabinet written = Handed(host::ReadCabinetJson(test.block));
        const CSearchSettings expected = Loaded(written.Ref());

        // This has to stop the test on failure, because the loop below uses the same index for
        // both lists of rules.
        ASSERT_EQ(made.Rules.size(), test.terms.size());
        EXPECT_TRUE(made.SameSettings(expected));
        for (std::size_t index = 0; index < made.Rules.size(); ++index) {
            EXPECT_EQ(made.Rules[index].RegExp, expected.Rules[index].RegExp);
            // The options are also compared with the case itself, so the check does not rest on
            // SameSettings alone.
            EXPECT_EQ(made.Rules[index].UseRegExp, test.options.regularExpressions);
            EXPECT_EQ(made.Rules[index].MatchCase, test.options.matchCase);
            EXPECT_EQ(made.Rules[index].WholeWords, test.options.wholeWords);
        }
        EXPECT_EQ(made.ReportFile, test.report);

        // What the command keeps is its own settings block, which loads back
        // to the same settings.
        const CCabinet kept = SettingsParams(params.Ref());
        EXPECT_FALSE(kept.Ref().Has(sdk::kTermsKey));
        // The default of -1 is no possible number of terms, so a missing NumItems cannot pass for
        // a right one.
        EXPECT_EQ(kept.Ref().GetInteger("NumItems", -1), static_cast<std::int32_t>(test.terms.size()));
        EXPECT_TRUE(Loaded(kept.Ref()).SameSettings(expected));
    }
}

// The block holds only the list, keyed "0" and "1" in order. Everything else has to come from
// defaults: regular expressions on, case and whole words off, a report asked for and appended to,
// but no report file named.
TEST_F(TermsSettingsTest, OptionsLeftOutAreThoseOfTheTermsDialog) {
    const CCabinet params =
        Handed(host::ReadCabinetJson(R"({"Terms": {"List": {"0": "alpha", "1": "beta"}}})"));
    const CSearchSettings made = SettingsFromTerms(params.Ref().GetCabinet(sdk::kTermsKey));
    ASSERT_EQ(made.Rules.size(), 2u);
    EXPECT_EQ(made.Rules[1].RegExp, u"beta");
    EXPECT_TRUE(made.Rules[1].UseRegExp);
    EXPECT_FALSE(made.Rules[1].MatchCase);
    EXPECT_FALSE(made.Rules[1].WholeWords);
    EXPECT_TRUE(made.ReportFile.empty());
    EXPECT_TRUE(made.AppendReport);
    EXPECT_TRUE(made.CreateReport);
}

// Settings from a settings file or a dialog are the command's own already.
TEST_F(TermsSettingsTest, ASettingsBlockIsKeptAsItIs) {
    const char* block = R"({"NumItems": 1, "AppendReport": false, "ReportFile": "/r.htm",
                            "0": {"RegExp": "Invoice", "CopyFile": true, "CopyFolder": "/copies"}})";
    const CCabinet params = Handed(host::ReadCabinetJson(block));
    const CCabinet kept = SettingsParams(params.Ref());
    // The expected cabinet is read afresh from the same text and not taken from params, so a
    // change made to params itself would be noticed too. Both are compared as JSON text, which
    // covers every key written.
    const CCabinet expected = Handed(host::ReadCabinetJson(block));
    EXPECT_EQ(host::WriteCabinetJson(host::CabinetOf(kept.Handle())),
              host::WriteCabinetJson(host::CabinetOf(expected.Handle())));
    const CSearchSettings settings = Loaded(kept.Ref());
    ASSERT_EQ(settings.Rules.size(), 1u);
    EXPECT_TRUE(settings.Rules[0].CopyFile);
    EXPECT_FALSE(settings.AppendReport);
}

}  // namespace
}  // namespace lintel
