// The elements of a page's content, as far as content statistics need them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CoreTable.h"
#include "HostTypes.h"

namespace sdk {

enum class ElementKind : std::int32_t {
    Unknown = 0,
    Text = 1,
    Path = 2,
    Image = 3,
    Shading = 4,
    Container = 12,
};

struct PageContentTable {
    static constexpr const char* kName = "PagePDEContent";
    std::uint32_t version;
    PageContent (*PageAcquireContent)(Page page);
    void (*ContentRelease)(PageContent content);
    std::int32_t (*ContentGetNumElements)(PageContent content);
    ElementKind (*ContentGetElementKind)(PageContent content, std::int32_t index);
    // The elements inside a container element; null for any other kind. Owned by content.
    PageContent (*ContentGetContainerContent)(PageContent content, std::int32_t index);
};

}  // namespace sdk
