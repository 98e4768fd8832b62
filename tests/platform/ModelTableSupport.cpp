/*
 * Gives tests typed access to the host's tables and wraps common calls on them. Model and
 * PageContent look their table up in the Core table by name and version 6.0 at each call, and
 * throw std::logic_error when the host has none. The other table helpers go through Model, and
 * those that open, acquire or create return handles whose deleters call Model again to give the
 * object back.
 */
#include "ModelTableSupport.h"

#include <stdexcept>

#include "platform/host/base/Host.h"

namespace platform_test {

const sdk::ModelTable& Model() {
    const void* table = host::CoreTable().GetTable(sdk::ModelTable::kName, sdk::MakeVersion(6, 0));
    if (table == nullptr) {
        throw std::logic_error("the host offers no model table");
    }
    return *static_cast<const sdk::ModelTable*>(table);
}

const sdk::PageContentTable& PageContent() {
    const void* table = host::CoreTable().GetTable(sdk::PageContentTable::kName, sdk::MakeVersion(6, 0));
    if (table == nullptr) {
        throw std::logic_error("the host offers no page content table");
    }
    return *static_cast<const sdk::PageContentTable*>(table);
}

double ToDouble(sdk::Fixed value) {
    return static_cast<double>(value) / sdk::kFixedOne;
}

DocumentHandle OpenDocument(const std::filesystem::path& path) {
    return DocumentHandle(Model().DocOpen(path.c_str(), true));
}

PageHandle AcquirePage(sdk::Document document, std::int32_t index) {
    return PageHandle(Model().DocAcquirePage(document, index));
}

WordFinderHandle CreateWordFinder(sdk::Document document) {
    return WordFinderHandle(Model().WordFinderCreate(document, 0, 4));
}

std::vector<WordView> CurrentWords(sdk::WordFinder finder, std::int32_t count) {
    std::vector<WordView> words;
    for (std::int32_t i = 0; i < count; ++i) {
        const sdk::Word word = Model().WordFinderGetNthWord(finder, i);
        std::int32_t length = 0;
        const char16_t* text = Model().WordGetText(word, &length);
        words.push_back(
            {word, std::u16string(text, static_cast<std::size_t>(length)), Model().WordGetAttributes(word)});
    }
    return words;
}

std::string FontName(sdk::Font font) {
    // The first call has no buffer and only asks for the length. The second gets one byte more
    // than that, which the resize then cuts off.
    const std::size_t length = Model().FontGetName(font, nullptr, 0);
    std::string name(length + 1, '\0');
    Model().FontGetName(font, name.data(), name.size());
    name.resize(length);
    return name;
}

std::u16string Utf16(const std::string& ascii) {
    // Widens byte by byte without decoding, so the result is right only for ASCII text.
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace platform_test
