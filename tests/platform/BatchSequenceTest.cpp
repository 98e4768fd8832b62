// Sequence files, the inputs a batch run expands, and the parameters the
// command line builds from search terms.

#include "platform/host/batch/BatchSequence.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/base/TextEncoding.h"
#include "platform/host/batch/InputFiles.h"
#include "platform/host/batch/TermsParameters.h"
#include "platform/sdk/CommandCabinets.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/FailureOf.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The keys sort as numbers, not as text, which would put 10 before 2. Gaps in the numbering are
// allowed, and a command without Params gets an empty cabinet.
TEST(BatchSequenceTest, ReadsCommandsInTheOrderOfTheirNumbers) {
    const BatchSequence sequence = ReadSequence(R"({
      "Title": "Two steps",
      "Commands": {
        "10": {"Name": "Last"},
        "2": {"Name": "Second", "Params": {"ReportFile": "/tmp/r.htm", "NumItems": 0}},
        "0": {"Name": "First", "Params": {}}
      }})");
    EXPECT_EQ(sequence.title, "Two steps");
    ASSERT_EQ(sequence.commands.size(), 3u);
    EXPECT_EQ(sequence.commands[0].name, "First");
    EXPECT_EQ(sequence.commands[1].name, "Second");
    EXPECT_EQ(sequence.commands[2].name, "Last");
    EXPECT_EQ(*sequence.commands[1].params.Get<std::u16string>("ReportFile"), u"/tmp/r.htm");
    EXPECT_EQ(sequence.commands[2].params.size(), 0u);
}

// Each text is matched in full, so rewording an error means changing it here too. A key with a
// leading zero such as 01 is refused just like a word.
TEST(BatchSequenceTest, WhatIsNotASequenceSaysWhy) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"[1, 2]",
         "not a sequence file (not a JSON object): line 1, column 1: the text does not begin with '{'"},
        {"{\"Title\": \"x\",\n \"Commands\" {}}",
         "not a sequence file (not a JSON object): line 2, column 13: expected ':' after the key"},
        {"{\"Title\": \"x\"}", "the sequence has no \"Commands\""},
        {"{\"Commands\": {}}", "the sequence has no commands"},
        {"{\"Commands\": {\"first\": {\"Name\": \"A\"}}}",
         "\"Commands\" holds \"first\", which is not a numbered command"},
        {"{\"Commands\": {\"01\": {\"Name\": \"A\"}}}",
         "\"Commands\" holds \"01\", which is not a numbered command"},
        {"{\"Commands\": {\"0\": \"A\"}}", "\"Commands\" holds \"0\", which is not a numbered command"},
        {"{\"Commands\": {\"0\": {\"Params\": {}}}}", "command 0 has no \"Name\""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        EXPECT_EQ(testing::FailureOf([&] { return ReadSequence(test.json); }), test.error);
    }
}

TEST(BatchSequenceTest, WrittenSequencesReadBack) {
    BatchSequence sequence;
    // The accented letter and the apostrophe check that text beyond plain ASCII letters survives
    // writing and parsing.
    sequence.title = "Zoë's run";
    sequence.commands.push_back({"ZOLT_LintelText", Cabinet()});
    sequence.commands[0].params.Put("NumItems", 1);
    sequence.commands.push_back({"Other", Cabinet()});
    const BatchSequence read = ReadSequence(WriteSequence(sequence));
    EXPECT_EQ(read.title, sequence.title);
    ASSERT_EQ(read.commands.size(), 2u);
    EXPECT_EQ(*read.commands[0].params.Get<std::int32_t>("NumItems"), 1);
    EXPECT_EQ(read.commands[1].name, "Other");
}

TEST(BatchSequenceTest, ASequenceFileThatCannotBeReadSaysWhy) {
    fixtures::TempFolder folder;
    // For a missing file it is enough that some reason is given; the wording is left open. A
    // folder has a fixed message of its own.
    EXPECT_NE(testing::FailureOf([&] { return ReadSequenceFile(folder.path() / "missing.json"); }), "");
    EXPECT_EQ(testing::FailureOf([&] { return ReadSequenceFile(folder.path()); }), "is a folder");
}

// gtest builds a new fixture object for each test, so every test starts with its own temporary
// folder.
class InputFilesTest : public ::testing::Test {
protected:
    void Touch(const std::string& relative) const {
        const fs::path path = folder_.path() / relative;
        fs::create_directories(path.parent_path());
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the inputs are expanded. Every file gets the same content, notes.txt included, so
        // leaving that one out must rest on its name.
        std::ofstream(path) << "%PDF";
    }
    std::string Path(const std::string& relative) const { return (folder_.path() / relative).string(); }

    fixtures::TempFolder folder_;
};

// Inputs keep the order they were given in. Within a folder its own files come before those of its
// subfolders, the extension matches in either case, and files or folders whose names start with a
// dot are skipped.
TEST_F(InputFilesTest, FoldersGiveTheirPdfFilesThenTheirSubfoldersInNameOrder) {
    for (const char* file : {"in/b.pdf", "in/A.PDF", "in/notes.txt", "in/.hidden.pdf", "in/.dot/x.pdf",
                             "in/sub/z.pdf", "in/a-sub/y.pdf", "single.pdf"}) {
        Touch(file);
    }
    // The link leads from in/sub back up to in, so following it would list the same files again or
    // never end; the expected list holds each file once.
    fs::create_directory_symlink(Path("in"), Path("in/sub/loop"));
    const InputFiles inputs = ExpandInputs({Path("single.pdf"), Path("in"), Path("gone.pdf")});
    EXPECT_EQ(inputs.files, (std::vector<std::string>{Path("single.pdf"), Path("in/A.PDF"), Path("in/b.pdf"),
                                                      Path("in/a-sub/y.pdf"), Path("in/sub/z.pdf")}));
    // An input that does not exist becomes an error entry and does not stop the others from being
    // expanded.
    EXPECT_EQ(inputs.errors, std::vector<std::string>{Path("gone.pdf") + ": no such file or folder"});
}

// Blanks are trimmed at the end of a term but kept at its start, so " beta" retains its space. A
// line of blanks alone becomes empty and is dropped.
TEST(TermsParametersTest, SplitsTermsByLineAndDropsEmptyOnes) {
    EXPECT_EQ(SplitTerms("alpha\r\n\n beta  \t\ngamma"),
              (std::vector<std::string>{"alpha", " beta", "gamma"}));
    EXPECT_TRUE(SplitTerms("\n \n").empty());
}

// The host hands the terms over as they are, in the form every command
// takes, and nothing of any command's own settings.
TEST(TermsParametersTest, TheTermsAndTheirOptionsAreAllTheParametersHold) {
    const Cabinet params = TermsParameters({"one", "t(w)o"}, {.regularExpressions = false, .matchCase = true},
                                           "/tmp/report.htm");
    ASSERT_EQ(params.size(), 1u);
    // Nested cabinets are held through unique_ptr, so these pointers reach into params and stay
    // valid only while it lives. The ASSERT checks stop the test before a null pointer is
    // followed.
    const auto* terms = params.Get<std::unique_ptr<Cabinet>>(sdk::kTermsKey);
    ASSERT_NE(terms, nullptr);
    const auto* list = (*terms)->Get<std::unique_ptr<Cabinet>>(sdk::terms::kList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ((*list)->size(), 2u);
    // The list is a cabinet keyed by position, "0" and "1", in the order the terms came. The
    // parentheses stay unescaped even though regular expressions are off.
    EXPECT_EQ(*(*list)->Get<std::u16string>("0"), u"one");
    EXPECT_EQ(*(*list)->Get<std::u16string>("1"), u"t(w)o");
    EXPECT_FALSE(*(*terms)->Get<bool>(sdk::terms::kRegularExpressions));
    EXPECT_TRUE(*(*terms)->Get<bool>(sdk::terms::kMatchCase));
    // This option was not set by the caller, yet its key is still written, with the value false.
    EXPECT_FALSE(*(*terms)->Get<bool>(sdk::terms::kWholeWords));
    EXPECT_EQ(*(*terms)->Get<std::u16string>(sdk::terms::kReportFile), u"/tmp/report.htm");

    // An empty report path leaves the key out altogether instead of storing an empty text.
    const Cabinet withoutReport = TermsParameters({"x"}, {}, "");
    EXPECT_EQ((*withoutReport.Get<std::unique_ptr<Cabinet>>(sdk::kTermsKey))->Find(sdk::terms::kReportFile),
              nullptr);
}

}  // namespace
}  // namespace host
