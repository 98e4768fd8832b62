/*
 * Reads the visible box and rotation of pages from their dictionaries and stacks the pages into
 * one strip of pixel rectangles. GeometryOf settles the box in PDF units; Arrange turns the boxes
 * into rects_, which the lookups then search. rects_ holds one rectangle per page, in page order
 * and with growing y, and PageAt's binary search depends on that. Arrange must run again when the
 * zoom or the width changes.
 */
#include "platform/host/window/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace host::window {
namespace {

// A PDF rectangle may name any two opposite corners, so they are sorted here.
UserBox ToUserBox(const fz_rect& rect) {
    return {std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1), std::max(rect.x0, rect.x1),
            std::max(rect.y0, rect.y1)};
}

struct RawGeometry {
    fz_rect media;
    fz_rect crop;
    bool hasCrop;
    int rotate;
};

PageGeometry GeometryOf(pdf_document* document, std::int32_t index) {
    pdf_obj* page = FindPageObject(document, index);
    const RawGeometry raw = Guarded([&]() noexcept {
        fz_context* ctx = Mupdf();
        pdf_obj* crop = pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox));
        return RawGeometry{pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox))),
                           pdf_to_rect(ctx, crop), pdf_is_array(ctx, crop) != 0,
                           pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate)))};
    });
    UserBox media = ToUserBox(raw.media);
    if (media.right - media.left <= 0 || media.top - media.bottom <= 0) {
        // A page without a usable media box is shown as Letter, as MuPDF draws it.
        media = {0, 0, 612, 792};
    }
    UserBox visible = media;
    if (raw.hasCrop) {
        const UserBox crop = ToUserBox(raw.crop);
        const UserBox clipped{std::max(crop.left, media.left), std::max(crop.bottom, media.bottom),
                              std::min(crop.right, media.right), std::min(crop.top, media.top)};
        // A crop box that misses the media box leaves no area; the whole media box is shown then.
        if (clipped.right > clipped.left && clipped.top > clipped.bottom) {
            visible = clipped;
        }
    }
    // Brings the angle into 0 to 359, then rounds to the nearest quarter turn: -90 becomes 270,
    // and 315 / 90 gives 3, so 270; 350 gives 395 / 90 = 4, which wraps to 0.
    const int quarterTurns = ((raw.rotate % 360 + 360) % 360 + 45) / 90 % 4;
    return {visible, quarterTurns * 90};
}

}  // namespace

std::vector<PageGeometry> ReadPageGeometries(const PdfDocument& document) {
    std::vector<PageGeometry> pages;
    pages.reserve(static_cast<std::size_t>(document.pageCount()));
    for (std::int32_t index = 0; index < document.pageCount(); ++index) {
        pages.push_back(GeometryOf(document.get(), index));
    }
    return pages;
}

PageLayout::PageLayout(std::vector<PageGeometry> pages) : pages_(std::move(pages)) {
    Arrange(1, 0);
}

void PageLayout::Arrange(double zoom, int width) {
    zoom_ = zoom;
    rects_.clear();
    int widest = 0;
    std::vector<QSize> sizes;
    for (const PageGeometry& page : pages_) {
        const DevicePoint shown = ShownPageSize(page);
        sizes.emplace_back(std::max(1, static_cast<int>(std::lround(shown.x * zoom))),
                           std::max(1, static_cast<int>(std::lround(shown.y * zoom))));
        widest = std::max(widest, sizes.back().width());
    }
    // With width 1000 and pages of 612 by 792 pixels, the strip is 1000 wide, the pages start at x
    // = 194, and their tops lie at 8, 808 and so on.
    const int stripWidth = std::max(width, widest + 2 * kGap);
    int y = kGap;
    for (const QSize& size : sizes) {
        rects_.emplace_back(QPoint((stripWidth - size.width()) / 2, y), size);
        y += size.height() + kGap;
    }
    size_ = QSize(stripWidth, y);
}

int PageLayout::PageAt(int y) const {
    if (rects_.empty()) {
        return -1;
    }
    // The first page whose bottom, with the gap below it, lies past y.
    const auto found = std::lower_bound(rects_.begin(), rects_.end(), y, [](const QRect& rect, int line) {
        return rect.bottom() + kGap < line;
    });
    return found == rects_.end() ? pageCount() - 1 : static_cast<int>(found - rects_.begin());
}

std::vector<int> PageLayout::PagesBetween(int top, int bottom) const {
    std::vector<int> pages;
    for (int index = std::max(0, PageAt(top)); index < pageCount(); ++index) {
        const QRect& rect = rects_[static_cast<std::size_t>(index)];
        if (rect.top() > bottom) {
            break;
        }
        // PageAt counts the gap below a page as the page's own, so a band that starts in the gap
        // must skip that page here.
        if (rect.bottom() >= top) {
            pages.push_back(index);
        }
    }
    return pages;
}

ViewPlacement PageLayout::PlacementOf(int index) const {
    return {geometry(index), zoom_, {}};
}

}  // namespace host::window
