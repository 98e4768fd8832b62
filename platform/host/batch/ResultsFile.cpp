/*
 * Converts a shard's results between memory and a file of one-line JSON objects, and joins the
 * shards of a run. ResultsWriter writes the header on construction, a line for each added document
 * and the end line in Finish, which also puts the file in place. ReadResultsFile goes through the
 * same lines with a LineReader per line, so that a refusal names file and line, and checks the
 * documents against the share the header implies. JoinShards relies on those checks when it
 * compares the headers and places documents by index.
 */
#include "platform/host/batch/ResultsFile.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>
#include <variant>

#include "platform/host/base/TextEncoding.h"
#include "platform/host/cabinet/CabinetJson.h"

namespace host {
namespace {

// The mark ReadHeader looks for first; changing it makes existing results files unreadable.
constexpr std::string_view kFormat = "lintel-results";

// The stream form on one line: its line ends are the indentation's (text
// holds them escaped), so they go with the spaces after them.
std::string OneLine(const Cabinet& cabinet) {
    // For example, an object written as a brace, a line end, two spaces, "End": 3, a line end and
    // a brace becomes {"End": 3} followed by one line end. ReadResultsFile depends on this, as it
    // parses line by line.
    const std::string json = WriteCabinetJson(cabinet);
    std::string line;
    line.reserve(json.size());
    for (std::size_t at = 0; at < json.size(); ++at) {
        if (json[at] != '\n') {
            line += json[at];
            continue;
        }
        // Stops on the last space of the indentation, and the loop's own step moves past it.
        // Spaces elsewhere in the line are kept.
        while (at + 1 < json.size() && json[at + 1] == ' ') {
            ++at;
        }
    }
    return line + '\n';
}

// The keys are the positions "0", "1" and so on. An empty list still gives a cabinet, which the
// reader needs: it refuses a missing list.
std::unique_ptr<Cabinet> TextList(const std::vector<std::string>& texts) {
    auto list = std::make_unique<Cabinet>();
    for (std::size_t index = 0; index < texts.size(); ++index) {
        list->Put(std::to_string(index), Utf8ToUtf16(texts[index]));
    }
    return list;
}

Cabinet HeaderCabinet(const ResultsHeader& header) {
    Cabinet cabinet;
    cabinet.Put("Format", Utf8ToUtf16(kFormat));
    cabinet.Put("Version", kResultsVersion);
    cabinet.Put("Run", Utf8ToUtf16(header.run));
    // Shards count from 0 in memory and from 1 in the file: index 0 of 4 is written as Shard 1,
    // Shards 4. ReadHeader takes the one off again.
    cabinet.Put("Shard", static_cast<std::int32_t>(header.shard.index + 1));
    cabinet.Put("Shards", static_cast<std::int32_t>(header.shard.count));
    cabinet.Put("Inputs", static_cast<std::int32_t>(header.inputs));
    cabinet.Put("InputsDigest", Utf8ToUtf16(header.inputsDigest));
    cabinet.Put("InputErrors", TextList(header.inputErrors));
    // The sequence goes through its JSON text to become a cabinet nested in the header, and
    // ReadHeader goes the same way back.
    cabinet.Put("Sequence", std::make_unique<Cabinet>(ReadCabinetJson(WriteSequence(header.sequence))));
    return cabinet;
}

// Takes document by non-const reference because the records are moved out of it rather than
// copied; the caller must not use them afterwards.
Cabinet DocumentCabinet(std::size_t index, RecordedDocument& document) {
    Cabinet cabinet;
    cabinet.Put("Index", static_cast<std::int32_t>(index));
    cabinet.Put("Path", Utf8ToUtf16(document.path));
    cabinet.Put("Opened", document.opened);
    cabinet.Put("Errors", TextList(document.errors));
    auto commands = std::make_unique<Cabinet>();
    for (std::size_t at = 0; at < document.commands.size(); ++at) {
        CommandRecords& command = document.commands[at];
        auto entry = std::make_unique<Cabinet>();
        // An entry holds either "Records" or "Errors", and ReadCommand tells the two apart by
        // which key is there. Errors of a command that also left records are not written.
        if (command.records != nullptr) {
            entry->Put("Records", std::make_unique<Cabinet>(std::move(*command.records)));
        } else {
            entry->Put("Errors", TextList(command.errors));
        }
        commands->Put(std::to_string(at), std::move(entry));
    }
    cabinet.Put("Commands", std::move(commands));
    return cabinet;
}

// Reading: every value checked for its type, so that a file of another
// program, or one damaged, is refused with the place at fault.
class LineReader {
public:
    LineReader(std::string file, std::size_t line) : file_(std::move(file)), line_(line) {}

    // Does not return, which lets the checks below use a value right after testing it.
    [[noreturn]] void Refuse(const std::string& why) const {
        throw Failure(file_ + ": line " + std::to_string(line_) + ": " + why);
    }

    // A parse failure knows nothing of the file, so it is caught and raised again with the file
    // and line in front.
    Cabinet Parse(std::string_view text) const {
        try {
            return ReadCabinetJson(text);
        } catch (const Failure& failure) {
            Refuse(std::string("not a results line (") + failure.what() + ")");
        }
    }

    // The reference points into the cabinet and is good only as long as the cabinet keeps that
    // value.
    template <typename T>
    const T& Get(const Cabinet& cabinet, std::string_view key) const {
        const T* value = cabinet.Get<T>(key);
        if (value == nullptr) {
            Refuse("\"" + std::string(key) + "\" is missing or of the wrong type");
        }
        return *value;
    }

    std::size_t Count(const Cabinet& cabinet, std::string_view key) const {
        const std::int32_t value = Get<std::int32_t>(cabinet, key);
        // Checked before the cast, since -1 as a size_t would become an enormous count.
        if (value < 0) {
            Refuse("\"" + std::string(key) + "\" is negative");
        }
        return static_cast<std::size_t>(value);
    }

    std::string Text(const Cabinet& cabinet, std::string_view key) const {
        return Utf16ToUtf8(Get<std::u16string>(cabinet, key));
    }

    // The sub-cabinet under key, as constant as the cabinet it is in.
    template <typename Holder>
    Holder& Sub(Holder& cabinet, std::string_view key) const {
        auto* sub = cabinet.template Get<std::unique_ptr<Cabinet>>(key);
        // Two cases are refused: the key has no cabinet value, or it has one whose pointer is
        // null.
        if (sub == nullptr || *sub == nullptr) {
            Refuse("\"" + std::string(key) + "\" is missing or of the wrong type");
        }
        return **sub;
    }

    std::vector<std::string> Texts(const Cabinet& cabinet, std::string_view key) const {
        std::vector<std::string> texts;
        const Cabinet& list = Sub(cabinet, key);
        // Takes the texts in the order of the entries and ignores their keys, so the order in the
        // file is the order of the list.
        for (const Cabinet::Entry& entry : list.entries()) {
            const auto* text = std::get_if<std::u16string>(&entry.value);
            if (text == nullptr) {
                Refuse("\"" + std::string(key) + "\" holds something other than text");
            }
            texts.push_back(Utf16ToUtf8(*text));
        }
        return texts;
    }

private:
    std::string file_;
    std::size_t line_;
};

ResultsHeader ReadHeader(const LineReader& reader, const Cabinet& cabinet) {
    // Looked up without Get, so that a file of another kind is told it is no results file instead
    // of that a key is missing.
    const std::u16string* format = cabinet.Get<std::u16string>("Format");
    if (format == nullptr || Utf16ToUtf8(*format) != kFormat) {
        reader.Refuse("not a results file of lintel");
    }
    const std::int32_t version = reader.Get<std::int32_t>(cabinet, "Version");
    // Comes before the other fields are read, because another version may keep them differently
    // and would be reported as damaged.
    if (version != kResultsVersion) {
        reader.Refuse("results of version " + std::to_string(version) + ", and this lintel reads version " +
                      std::to_string(kResultsVersion));
    }
    ResultsHeader header;
    header.run = reader.Text(cabinet, "Run");
    if (header.run != "search" && header.run != "batch") {
        reader.Refuse("\"Run\" is neither search nor batch");
    }
    const std::size_t shard = reader.Count(cabinet, "Shard");
    header.shard.count = reader.Count(cabinet, "Shards");
    // Also rules out a count of 0, since no shard number is at least 1 and at most 0. Later code
    // can thus rely on index being below count: Shard 3 of 4 becomes index 2.
    if (shard < 1 || shard > header.shard.count) {
        reader.Refuse("\"Shard\" is not one of \"Shards\"");
    }
    header.shard.index = shard - 1;
    header.inputs = reader.Count(cabinet, "Inputs");
    header.inputsDigest = reader.Text(cabinet, "InputsDigest");
    header.inputErrors = reader.Texts(cabinet, "InputErrors");
    try {
        // ReadSequence takes text, so the cabinet is written out again. Its failure is raised anew
        // to carry the file and line.
        header.sequence = ReadSequence(WriteCabinetJson(reader.Sub(cabinet, "Sequence")));
    } catch (const Failure& failure) {
        reader.Refuse(std::string("\"Sequence\": ") + failure.what());
    }
    return header;
}

CommandRecords ReadCommand(const LineReader& reader, Cabinet& cabinet) {
    CommandRecords command;
    // "Records" wins when it is present, and "Errors" is then not looked at; with neither key,
    // Texts refuses the line.
    if (auto* records = cabinet.Get<std::unique_ptr<Cabinet>>("Records")) {
        if (*records == nullptr) {
            reader.Refuse("\"Records\" is empty");
        }
        for (const Cabinet::Entry& entry : (*records)->entries()) {
            if (!std::holds_alternative<std::unique_ptr<Cabinet>>(entry.value)) {
                reader.Refuse("\"Records\" holds something other than records");
            }
        }
        // Moved out after its entries were checked, which leaves a null pointer in the line's
        // cabinet.
        command.records = std::move(*records);
    } else {
        command.errors = reader.Texts(cabinet, "Errors");
    }
    return command;
}

IndexedDocument ReadDocument(const LineReader& reader, Cabinet& cabinet, std::size_t commands) {
    IndexedDocument indexed;
    indexed.index = reader.Count(cabinet, "Index");
    RecordedDocument& document = indexed.document;
    document.path = reader.Text(cabinet, "Path");
    document.opened = reader.Get<bool>(cabinet, "Opened");
    document.errors = reader.Texts(cabinet, "Errors");
    Cabinet& recorded = reader.Sub(cabinet, "Commands");
    // An opened document needs one entry per command of the sequence. One that did not open may
    // hold fewer, even none.
    if (document.opened && recorded.size() != commands) {
        reader.Refuse("the document has results of " + std::to_string(recorded.size()) +
                      " commands, and the run " + std::to_string(commands));
    }
    // Looking up "0" to size - 1 also finds gaps: two entries named "0" and "2" are refused at
    // command 1.
    for (std::size_t at = 0; at < recorded.size(); ++at) {
        auto* command = recorded.Get<std::unique_ptr<Cabinet>>(std::to_string(at));
        if (command == nullptr || *command == nullptr) {
            reader.Refuse("the results of command " + std::to_string(at) + " are missing");
        }
        document.commands.push_back(ReadCommand(reader, **command));
    }
    return indexed;
}

}  // namespace

// Lines go to the replacement, so a file already at the target stays as it is until Finish
// commits.
ResultsWriter::ResultsWriter(const std::filesystem::path& file, const ResultsHeader& header)
    : replacement_(file.string()) {
    replacement_.Write(OneLine(HeaderCabinet(header)));
}

// Documents must come in the order of the shard's share, and before Finish; the writer does not
// check this, but ReadResultsFile refuses another order.
void ResultsWriter::Add(std::size_t index, RecordedDocument& document) {
    replacement_.Write(OneLine(DocumentCabinet(index, document)));
    ++documents_;
}

void ResultsWriter::Finish(std::int64_t scriptsSkipped) {
    Cabinet end;
    end.Put("End", static_cast<std::int32_t>(documents_));
    // The file keeps counts in 32 bits, so a larger number is written as INT32_MAX rather than
    // wrapping to a negative one, which the reader would refuse.
    end.Put("ScriptsSkipped", static_cast<std::int32_t>(std::min<std::int64_t>(scriptsSkipped, INT32_MAX)));
    replacement_.Write(OneLine(end));
    // Comes last, so that a file in place has its end line.
    replacement_.Commit();
}

ResultsFile ReadResultsFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw Failure(name + ": cannot be read");
    }
    ResultsFile results;
    std::string text;
    std::size_t number = 0;
    bool ended = false;
    // Null until the header is read. The first line either sets it or raises, so later lines can
    // use it unchecked.
    const std::vector<std::size_t>* share = nullptr;
    std::vector<std::size_t> expected;
    while (std::getline(stream, text)) {
        const LineReader reader(name, ++number);
        // Tested before parsing: even an empty line after the end is refused.
        if (ended) {
            reader.Refuse("there is more after the end");
        }
        Cabinet cabinet = reader.Parse(text);
        // The first line must be the header, because the share and the number of commands used to
        // check the others come from it.
        if (number == 1) {
            results.header = ReadHeader(reader, cabinet);
            expected = ShareOf(results.header.inputs, results.header.shard);
            share = &expected;
            continue;
        }
        if (cabinet.Find("End") != nullptr) {
            // Catches document lines lost or added in the middle of the file.
            if (reader.Count(cabinet, "End") != results.documents.size()) {
                reader.Refuse("the end counts another number of documents");
            }
            results.scriptsSkipped = static_cast<std::int64_t>(reader.Count(cabinet, "ScriptsSkipped"));
            ended = true;
            continue;
        }
        IndexedDocument document = ReadDocument(reader, cabinet, results.header.sequence.commands.size());
        const std::size_t place = results.documents.size();
        // Position and index must agree. Shard 2 of 3 over 8 inputs holds 1, 4 and 7, so its
        // second document must have index 4; a repeated, skipped or surplus one is refused here.
        // This also keeps indexes below the number of inputs.
        if (place >= share->size() || (*share)[place] != document.index) {
            reader.Refuse("document " + std::to_string(document.index) + " is not the next of shard " +
                          ShardText(results.header.shard));
        }
        results.documents.push_back(std::move(document));
    }
    // getline stops in the same way at the end of the file and on a read error; bad() singles out
    // the error, which would otherwise pass for a file that ends early.
    if (stream.bad()) {
        throw Failure(name + ": cannot be read");
    }
    if (number == 0) {
        throw Failure(name + ": is empty, not a results file of lintel");
    }
    // The end line is compared with the documents read, which does not show that the share is
    // complete: an end of 2 after two documents is consistent, yet too few for a share of three.
    if (!ended || results.documents.size() != expected.size()) {
        throw Failure(name + ": ends early: the shard did not finish");
    }
    return results;
}

// names must run parallel to shards, as messages take a file's name by its place. The files
// themselves may come in any order.
std::vector<RecordedDocument> JoinShards(std::vector<ResultsFile>& shards,
                                         const std::vector<std::string>& names) {
    if (shards.empty()) {
        throw Failure("there are no results files to merge");
    }
    const ResultsHeader& first = shards.front().header;
    // Sequences are compared by their written form, and the first one's text is made once for the
    // whole loop.
    const std::string sequence = WriteSequence(first.sequence);
    // From a shard's index to the place of its file, which lets the message about a duplicate name
    // both files.
    std::map<std::size_t, std::size_t> byShard;
    for (std::size_t at = 0; at < shards.size(); ++at) {
        const ResultsHeader& header = shards[at].header;
        if (header.run != first.run || header.shard.count != first.shard.count ||
            header.inputs != first.inputs || header.inputsDigest != first.inputsDigest ||
            header.inputErrors != first.inputErrors || WriteSequence(header.sequence) != sequence) {
            throw Failure(names[at] + ": results of another run than " + names.front());
        }
        // emplace leaves an existing entry alone, so place still leads to the file that came
        // first.
        if (const auto [place, added] = byShard.emplace(header.shard.index, at); !added) {
            throw Failure(names[at] + ": shard " + ShardText(header.shard) + " is given twice (also " +
                          names[place->second] + ")");
        }
    }
    // With duplicates refused above and indexes below the count, finding each index here means
    // there is exactly one file per shard.
    for (std::size_t index = 0; index < first.shard.count; ++index) {
        if (!byShard.contains(index)) {
            throw Failure("shard " + ShardText({index, first.shard.count}) + " of the run is missing");
        }
    }
    // Sized by the inputs and filled by index: with 5 inputs in 2 shards, one file fills 0, 2 and
    // 4 and the other 1 and 3. As the shares are complete, no slot stays empty.
    std::vector<RecordedDocument> documents(first.inputs);
    for (ResultsFile& shard : shards) {
        for (IndexedDocument& document : shard.documents) {
            documents[document.index] = std::move(document.document);
        }
    }
    return documents;
}

}  // namespace host
