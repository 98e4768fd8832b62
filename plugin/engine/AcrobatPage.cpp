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

}  // namespace

CAcrobatPage::~CAcrobatPage() {
    HostErrorFrame([this] { Release(); });
}

CAcrobatPage::CAcrobatPage(CAcrobatPage&& other) noexcept
    : page_(std::exchange(other.page_, nullptr)),
      content_(std::exchange(other.content_, nullptr)),
      contentAcquired_(std::exchange(other.contentAcquired_, false)) {}

CAcrobatPage& CAcrobatPage::operator=(CAcrobatPage&& other) noexcept {
    if (this != &other) {
        HostErrorFrame([this] { Release(); });
        page_ = std::exchange(other.page_, nullptr);
        content_ = std::exchange(other.content_, nullptr);
        contentAcquired_ = std::exchange(other.contentAcquired_, false);
    }
    return *this;
}

void CAcrobatPage::Attach(sdk::Page page) {
    Release();
    page_ = page;
}

void CAcrobatPage::ReleaseContent() {
    const sdk::PageContent content = std::exchange(content_, nullptr);
    if (std::exchange(contentAcquired_, false) && content != nullptr) {
        Host().pageContent->ContentRelease(content);
    }
}

void CAcrobatPage::Release() {
    // Forget the handles before the host can raise, so nothing is released twice.
    const sdk::Page page = std::exchange(page_, nullptr);
    try {
        ReleaseContent();
    } catch (const sdk::HostError&) {
        if (page != nullptr) {
            Host().model->PageRelease(page);
        }
        throw;
    }
    if (page != nullptr) {
        Host().model->PageRelease(page);
    }
}

std::int32_t CAcrobatPage::Rotation() const {
    return page_ != nullptr ? Host().model->PageGetRotation(page_) : 0;
}

std::int32_t CAcrobatPage::PageNumber() const {
    return page_ != nullptr ? Host().model->PageGetNumber(page_) : -1;
}

std::optional<sdk::FixedRect> CAcrobatPage::CropBox() const {
    if (page_ == nullptr) {
        return std::nullopt;
    }
    return Host().model->PageGetCropBox(page_);
}

std::optional<sdk::FixedRect> CAcrobatPage::ViewToUser(const sdk::FixedRect& view) const {
    if (page_ == nullptr) {
        return std::nullopt;
    }
    return ViewToUserRect(view, *CropBox(), Rotation());
}

std::optional<sdk::FixedRect> CAcrobatPage::UserToView(const sdk::FixedRect& user) const {
    if (page_ == nullptr) {
        return std::nullopt;
    }
    return UserToViewRect(user, *CropBox(), Rotation());
}

std::optional<ContentCounts> CAcrobatPage::ContentStatistics() {
    if (page_ == nullptr) {
        return std::nullopt;
    }
    ContentCounts counts{};
    ReleaseContent();
    content_ = Host().pageContent->PageAcquireContent(page_);
    contentAcquired_ = true;
    try {
        CountElements(content_, counts);
    } catch (const sdk::HostError&) {
        ReleaseContent();
        throw;
    }
    ReleaseContent();
    return counts;
}

}  // namespace lintel
