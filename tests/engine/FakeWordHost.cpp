/*
 * Replaces the host's page and word functions with ones that serve a list of made-up words, so
 * text code can be tested without a PDF. The constructor stores the words and imports a core table
 * whose GetTable hands out the altered model table; the destructor imports the normal tables
 * again. The replacement functions are plain function pointers with no object behind them, so they
 * read the words from one process-wide list. For that reason only one FakeWordHost can be in use
 * at a time.
 */
#include "tests/engine/FakeWordHost.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/host/base/Host.h"
#include "plugin/host/HostServices.h"

namespace lintel::testing {
namespace {

// A word handle is the address of an element in this vector, so replacing or clearing the list
// invalidates the handles given out before.
std::vector<FakeWord>& Words() {
    static std::vector<FakeWord> words;
    return words;
}

const FakeWord& AsFake(sdk::Word word) {
    return *reinterpret_cast<const FakeWord*>(word);
}

// Stand-ins for handles the fake never dereferences.
int documentToken;
int pageToken;
int finderToken;

sdk::ModelTable MakeModelTable() {
    // Starts from a copy of the real table, so functions not replaced below still reach the real
    // host. They must not be given the fake handles, which point to no real object.
    auto* real = static_cast<const sdk::ModelTable*>(host::CoreTable().GetTable(sdk::ModelTable::kName, 0));
    sdk::ModelTable table = *real;
    table.DocGetNumPages = [](sdk::Document) { return std::int32_t{1}; };
    table.DocAcquirePage = [](sdk::Document, std::int32_t) {
        return reinterpret_cast<sdk::Page>(&pageToken);
    };
    table.PageRelease = [](sdk::Page) {};
    table.PageGetNumber = [](sdk::Page) { return std::int32_t{0}; };
    table.WordFinderCreate = [](sdk::Document, std::int32_t, std::uint32_t) {
        return reinterpret_cast<sdk::WordFinder>(&finderToken);
    };
    table.WordFinderDestroy = [](sdk::WordFinder) {};
    // The page number is ignored, so the same words are returned whatever page is asked for. This
    // fits the single page reported above.
    table.WordFinderAcquireWordList = [](sdk::WordFinder, std::int32_t) {
        return static_cast<std::int32_t>(Words().size());
    };
    table.WordFinderReleaseWordList = [](sdk::WordFinder, std::int32_t) {};
    table.WordFinderGetNthWord = [](sdk::WordFinder, std::int32_t index) {
        // An index outside the list throws instead of yielding a bad handle.
        return reinterpret_cast<sdk::Word>(&Words().at(static_cast<std::size_t>(index)));
    };
    table.WordGetAttributes = [](sdk::Word word) { return AsFake(word).attributes; };
    table.WordGetText = [](sdk::Word word, std::int32_t* length) {
        *length = static_cast<std::int32_t>(AsFake(word).text.size());
        return AsFake(word).text.data();
    };
    table.WordGetNumSlots = [](sdk::Word word) {
        return static_cast<std::int32_t>(AsFake(word).slots.size());
    };
    // Writes no more than maximum entries but returns the full number of slots. With five slots
    // and a maximum of three, three are written and five is returned, which tells the caller that
    // its buffer was too small.
    table.WordGetSlots = [](sdk::Word word, std::int32_t* spans, std::uint16_t* flags, std::int32_t maximum) {
        const std::vector<FakeSlot>& slots = AsFake(word).slots;
        const auto count = std::min<std::size_t>(slots.size(), static_cast<std::size_t>(maximum));
        for (std::size_t index = 0; index < count; ++index) {
            spans[index] = slots[index].span;
            flags[index] = slots[index].flags;
        }
        return static_cast<std::int32_t>(slots.size());
    };
    // A slot without a quad returns false and leaves the caller's quad untouched, which lets tests
    // play through characters that have no position.
    table.WordGetCharQuad = [](sdk::Word word, std::int32_t slot, sdk::FixedQuad* quad) {
        const std::optional<sdk::FixedQuad>& found =
            AsFake(word).slots.at(static_cast<std::size_t>(slot)).quad;
        if (found) {
            *quad = *found;
        }
        return found.has_value();
    };
    return table;
}

const sdk::ModelTable& FakeModelTable() {
    static const sdk::ModelTable table = MakeModelTable();
    return table;
}

// Only the model table is replaced, whatever version is asked for. Requests for other tables pass
// through to the real host with their version.
const void* GetTable(const char* name, std::uint32_t version) {
    if (std::strcmp(name, sdk::ModelTable::kName) == 0) {
        return &FakeModelTable();
    }
    return host::CoreTable().GetTable(name, version);
}

sdk::CoreTable MakeCoreTable() {
    sdk::CoreTable table = host::CoreTable();
    table.GetTable = GetTable;
    return table;
}

sdk::Fixed ToFixed(double points) {
    // The cast cuts off any fraction below one fixed-point unit. Whole points are converted
    // exactly.
    return static_cast<sdk::Fixed>(points * sdk::kFixedOne);
}

}  // namespace

sdk::FixedQuad MakeQuad(double left, double bottom, double right, double top) {
    return {.tl = {ToFixed(left), ToFixed(top)},
            .tr = {ToFixed(right), ToFixed(top)},
            .bl = {ToFixed(left), ToFixed(bottom)},
            .br = {ToFixed(right), ToFixed(bottom)}};
}

// Gives each UTF-16 unit one slot in a box 10 points wide and 10 high, side by side. "ab" at x 72
// gets boxes from 72 to 82 and from 82 to 92, so tests can work out positions by hand.
FakeWord MakeWord(const std::u16string& text, std::uint16_t attributes, double x, double y) {
    FakeWord word{text, attributes, {}};
    for (std::size_t index = 0; index < text.size(); ++index) {
        const double left = x + 10.0 * static_cast<double>(index);
        word.slots.push_back({.span = 1, .flags = 0, .quad = MakeQuad(left, y, left + 10, y + 10)});
    }
    return word;
}

FakeWordHost::FakeWordHost(std::vector<FakeWord> words) {
    Words() = std::move(words);
    // Built on first use and kept until the program ends, so the table outlives each host object
    // that imports it.
    static const sdk::CoreTable core = MakeCoreTable();
    if (!ImportHostTables(core)) {
        throw std::runtime_error("the fake host lacks a table");
    }
}

FakeWordHost::~FakeWordHost() {
    // The real tables come back before the words are cleared, so the fake functions are no longer
    // the imported ones when the list becomes empty.
    ImportHostTables(host::CoreTable());
    Words().clear();
}

sdk::Document FakeWordHost::Document() const {
    return reinterpret_cast<sdk::Document>(&documentToken);
}

sdk::Word FakeWordHost::WordAt(std::size_t index) const {
    // Gives the same handle as the fake word finder does for this index, so a test can compare it
    // with a word found by the code under test.
    return reinterpret_cast<sdk::Word>(&Words().at(index));
}

}  // namespace lintel::testing
