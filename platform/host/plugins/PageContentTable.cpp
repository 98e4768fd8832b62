// The PagePDEContent table: a page's content elements for statistics.
#include <memory>
#include <string>

#include "platform/host/pdf/PageContent.h"
#include "platform/host/plugins/TableInstances.h"

namespace host {
namespace {

sdk::PageContentRecord& Use(sdk::PageContent content) {
    // Null also reaches this check when a caller passes on the result of
    // ContentGetContainerContent for an element without children.
    if (content == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "null page content");
    }
    return *content;
}

const sdk::PageContentRecord::Element& ElementAt(sdk::PageContent content, std::int32_t index) {
    const auto& elements = Use(content).elements;
    // Valid indexes run from 0 to one less than the size. With three elements, -1 and 3 both
    // raise, and with empty content every index does.
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) {
        throw sdk::HostError(sdk::kErrorBadHandle, "no content element " + std::to_string(index));
    }
    return elements[static_cast<std::size_t>(index)];
}

sdk::PageContent PageAcquireContent(sdk::Page page) {
    if (page == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "null page");
    }
    // The caller becomes the owner and gives the content back through ContentRelease.
    return ReadPageContent(*page).release();
}

void ContentRelease(sdk::PageContent content) {
    std::unique_ptr<sdk::PageContentRecord> releasing(content);
}

std::int32_t ContentGetNumElements(sdk::PageContent content) {
    return static_cast<std::int32_t>(Use(content).elements.size());
}

sdk::ElementKind ContentGetElementKind(sdk::PageContent content, std::int32_t index) {
    return ElementAt(content, index).kind;
}

sdk::PageContent ContentGetContainerContent(sdk::PageContent content, std::int32_t index) {
    // The children stay owned by their element, so this pointer must not go to ContentRelease, and
    // it is dead once the outer content is released. It is null when the element has no children.
    return ElementAt(content, index).children.get();
}

}  // namespace

const sdk::PageContentTable& PageContentTableInstance() {
    // Built once and kept for the life of the program, so its address stays valid for callers.
    static const sdk::PageContentTable table{
        .version = sdk::MakeVersion(6, 0),
        .PageAcquireContent = PageAcquireContent,
        .ContentRelease = ContentRelease,
        .ContentGetNumElements = ContentGetNumElements,
        .ContentGetElementKind = ContentGetElementKind,
        .ContentGetContainerContent = ContentGetContainerContent,
    };
    return table;
}

}  // namespace host
