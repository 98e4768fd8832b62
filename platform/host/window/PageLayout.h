// Where each page of a document sits in the continuous strip the window
// scrolls through: pages one below the other, centred, at one zoom.
#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

#include "platform/host/pdf/Documents.h"
#include "platform/host/viewer/ViewGeometry.h"

namespace host::window {

// The visible area and rotation of every page, read from the page
// dictionaries without loading the pages, in the calling thread's context.
// Raises sdk::HostError when the document's page tree cannot be read.
std::vector<PageGeometry> ReadPageGeometries(const PdfDocument& document);

class PageLayout {
public:
    // Logical pixels between pages and around them.
    static constexpr int kGap = 8;

    explicit PageLayout(std::vector<PageGeometry> pages);

    // zoom: logical pixels per point; width: the width the strip is shown
    // in, so that pages narrower than it are centred.
    void Arrange(double zoom, int width);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    double zoom() const { return zoom_; }
    QSize size() const { return size_; }
    QRect PageRect(int index) const { return rects_.at(static_cast<std::size_t>(index)); }
    const PageGeometry& geometry(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    // The page drawn across the strip's line y, or the nearest one to it.
    int PageAt(int y) const;
    // The pages that meet the strip's band from top to bottom.
    std::vector<int> PagesBetween(int top, int bottom) const;
    // The map from the page's user space to the strip, less the page's
    // own offset in it.
    ViewPlacement PlacementOf(int index) const;

private:
    std::vector<PageGeometry> pages_;
    std::vector<QRect> rects_;
    double zoom_ = 1;
    QSize size_;
};

}  // namespace host::window
