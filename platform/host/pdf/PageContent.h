// The content elements of a page, as far as content statistics need them.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/pdf/Documents.h"
#include "platform/sdk/PageContentTable.h"

namespace sdk {
struct PageContentRecord {
    struct Element {
        ElementKind kind;
        // The elements of a container; null for every other kind.
        std::unique_ptr<PageContentRecord> children;
    };
    std::vector<Element> elements;
};
}  // namespace sdk

namespace host {

// Runs the page's content (not its annotations) and lists what it draws:
// each text showing, path, image and shading is an element; transparency
// groups and tiling patterns are containers of what they draw. Soft-mask
// definitions draw nothing on the page and are left out.
std::unique_ptr<sdk::PageContentRecord> ReadPageContent(const PdfPage& page);

}  // namespace host
