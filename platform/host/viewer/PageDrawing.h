// Drawing a page into an image the caller owns, as the viewer shows it:
// MuPDF draws the page with its annotations.
#pragma once

#include <cstdint>

#include "platform/host/pdf/Documents.h"

namespace host {

struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// How a page is drawn: scale 1 gives 72 pixels per inch; rotation turns the
// page clockwise by a multiple of 90 degrees on top of its own rotation.
struct PageDrawing {
    double scale = 1;
    std::int32_t rotation = 0;
};

// Pixels of RGB (3 components) or RGBA (4), rows stride bytes apart.
struct ImageTarget {
    PixelSize size;
    std::int32_t components = 3;
    std::int32_t stride = 0;
    std::uint8_t* pixels = nullptr;
};

// The size of the image the page needs. Raises sdk::HostError for a scale
// that is not positive, a rotation that is no multiple of 90 degrees, or an
// image too large to draw.
PixelSize PageImageSize(const PdfPage& page, const PageDrawing& drawing);

// Draws the page on white (RGB) or on transparent (RGBA). Raises
// sdk::HostError before drawing anything when target is not an image of
// PageImageSize's size with 3 or 4 components and room for its rows.
void DrawPageInto(const PdfPage& page, const PageDrawing& drawing, const ImageTarget& target);

}  // namespace host
