/*
 * Wraps one host page to read its geometry, convert rectangles between view and user space, add
 * annotations and count content elements. An empty wrapper answers with a default or an empty
 * optional instead of calling the host. Host errors pass through the reading methods to the
 * caller, whereas the annotation methods and the handles' own cleanup stop them in a frame.
 */
#include "plugin/engine/AcrobatPage.h"

#include <algorithm>
#include <utility>

#include "plugin/engine/PageGeometry.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

// Descends into containers and counts what they hold, not the containers themselves. A page with
// one text element at the top and one inside a container therefore gives 2 for text.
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
        // The element kind is itself the index, so a kind outside the table is dropped rather than
        // written past the array.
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
    // When this raises, the wrapper is already empty and the new page has not been taken over, so
    // it remains the caller's to release.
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
    // CropBox is empty only when no page is held, which was ruled out above, so it can be
    // dereferenced.
    return ViewToUserRect(view, *CropBox(), Rotation());
}

std::optional<sdk::FixedRect> CAcrobatPage::UserToView(const sdk::FixedRect& user) const {
    if (!page_) {
        return std::nullopt;
    }
    return UserToViewRect(user, *CropBox(), Rotation());
}

bool CAcrobatPage::CreateAnnotation(const std::string& subtype, const CAnnotationLooks& looks,
                                    const sdk::FixedRect& rect,
                                    const std::vector<sdk::Fixed>& points) noexcept {
    if (!page_) {
        return false;
    }
    // The description borrows pointers into the strings and points, all of which outlive the host
    // call below.
    const sdk::AnnotationDescription description{
        .subtype = subtype.c_str(),
        .title = looks.title.c_str(),
        .subject = looks.subject.c_str(),
        .contents = looks.contents.c_str(),
        .colour = {looks.colour.red, looks.colour.green, looks.colour.blue},
        .borderWidth = looks.borderWidth,
        .rect = rect,
        .quadPoints = points.data(),
        .quadPointCount = static_cast<std::int32_t>(points.size()),
    };
    return HostErrorFrame([&] { Host().viewer->PageAddAnnotation(page_.Get(), &description); });
}

bool CAcrobatPage::CreateHighlight(const std::string& subtype, const CRgbColour& colour,
                                   const std::vector<sdk::Fixed>& points) noexcept {
    constexpr std::size_t kQuadNumbers = 8;
    if (points.size() != kQuadNumbers) {
        return false;
    }
    // Starts from the first point, since starting from zeros would stretch the bounds to the
    // origin. The larger v is the top: points (10,50), (30,50), (10,40), (30,40) give left 10, top
    // 50, right 30, bottom 40.
    sdk::FixedRect bounds{.left = points[0], .top = points[1], .right = points[0], .bottom = points[1]};
    for (std::size_t at = 0; at < kQuadNumbers; at += 2) {
        bounds.left = std::min(bounds.left, points[at]);
        bounds.right = std::max(bounds.right, points[at]);
        bounds.top = std::max(bounds.top, points[at + 1]);
        bounds.bottom = std::min(bounds.bottom, points[at + 1]);
    }
    CAnnotationLooks looks;
    looks.colour = colour;
    return CreateAnnotation(subtype, looks, bounds, points);
}

std::optional<ContentCounts> CAcrobatPage::ContentStatistics() {
    if (!page_) {
        return std::nullopt;
    }
    ContentCounts counts{};
    // The handle matters when CountElements raises: the content is then released quietly while the
    // error travels on to the caller.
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
