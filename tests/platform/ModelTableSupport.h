// Helpers for tests that drive the host's model and page-content tables the
// way a plug-in does: through the Core table and handles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/ModelTable.h"
#include "platform/sdk/PageContentTable.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"

namespace platform_test {

const sdk::ModelTable& Model();
const sdk::PageContentTable& PageContent();

double ToDouble(sdk::Fixed value);

using fixtures::TempFolder;

struct DocumentCloser {
    void operator()(sdk::Document document) const { Model().DocClose(document); }
};
struct PageReleaser {
    void operator()(sdk::Page page) const { Model().PageRelease(page); }
};
struct WordFinderDestroyer {
    void operator()(sdk::WordFinder finder) const { Model().WordFinderDestroy(finder); }
};
using DocumentHandle = std::unique_ptr<sdk::DocumentRecord, DocumentCloser>;
using PageHandle = std::unique_ptr<sdk::PageRecord, PageReleaser>;
using WordFinderHandle = std::unique_ptr<sdk::WordFinderRecord, WordFinderDestroyer>;

DocumentHandle OpenDocument(const std::filesystem::path& path);
PageHandle AcquirePage(sdk::Document document, std::int32_t index);
WordFinderHandle CreateWordFinder(sdk::Document document);

struct WordView {
    sdk::Word handle;
    std::u16string text;
    std::uint16_t attributes;
};

// The words of the finder's current word list, in order.
std::vector<WordView> CurrentWords(sdk::WordFinder finder, std::int32_t count);

// The font name the table reports, read with a buffer large enough for it.
std::string FontName(sdk::Font font);

std::u16string Utf16(const std::string& ascii);

}  // namespace platform_test
