#include "plugin/engine/AcrobatPage.h"

#include <utility>

#include "plugin/engine/PageGeometry.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

void CountElements(sdk::PageContent content, ContentCounts& counts) {
    const sdk::PageContentTable& table = *Host().pageContent;
    const std::int32_t count = table.ContentGetNumElements(content);
    for (std::int32_t index = 0; index < count; ++index) {
        const sdk::ElementKind kind = table.ContentGetElementKind(content, index);
        if (kind == sdk::ElementKind::Container) {
            if (const sdk::PageContent inner = table.ContentGetContainerContent(content, index)) {
                CountElements(inner, counts);
            }
            continue;
        }
        const auto counter = static_cast<std::int32_t>(kind);
        if (counter >= 0 && counter < kContentCounterCount) {
            ++counts[counter];
        }
    }
}

void ReleaseContentQuietly(sdk::PageContent content) noexcept {
    HostErrorFrame([content] { Host().pageContent->ContentRelease(content); });
}

}  // namespace

void CAcrobatPage::ReleaseQuietly(sdk::Page page) noexcept {
    HostErrorFrame([page] { Host().model->PageRelease(page); });
}

void CAcrobatPage::Attach(sdk::Page page) {
    Release();
    page_.Reset(page);
}

void CAcrobatPage::Release() {
    // Taken first, so that nothing is released twice when the host raises.
    if (const sdk::Page page = page_.Take()) {
        Host().model->PageRelease(page);
    }
}

std::int32_t CAcrobatPage::Rotation() const {
    return page_ ? Host().model->PageGetRotation(page_.Get()) : 0;
}

std::int32_t CAcrobatPage::PageNumber() const {
    return page_ ? Host().model->PageGetNumber(page_.Get()) : -1;
}

std::optional<sdk::FixedRect> CAcrobatPage::CropBox() const {
    if (!page_) {
        return std::nullopt;
    }
    return Host().model->PageGetCropBox(page_.Get());
}

std::optional<sdk::FixedRect> CAcrobatPage::ViewToUser(const sdk::FixedRect& view) const {
    if (!page_) {
        return std::nullopt;
    }
    return ViewToUserRect(view, *CropBox(), Rotation());
}

std::optional<sdk::FixedRect> CAcrobatPage::UserToView(const sdk::FixedRect& user) const {
    if (!page_) {
        return std::nullopt;
    }
    return UserToViewRect(user, *CropBox(), Rotation());
}

std::optional<ContentCounts> CAcrobatPage::ContentStatistics() {
    if (!page_) {
        return std::nullopt;
    }
    ContentCounts counts{};
    CHostHandle<sdk::PageContent, &ReleaseContentQuietly> content(
        Host().pageContent->PageAcquireContent(page_.Get()));
    CountElements(content.Get(), counts);
    // Given back here, rather than as the handle goes, so that a failure is heard.
    if (const sdk::PageContent counted = content.Take()) {
        Host().pageContent->ContentRelease(counted);
    }
    return counts;
}

}  // namespace lintel
