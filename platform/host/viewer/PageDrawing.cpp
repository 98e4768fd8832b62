/*
 * Turns a scale and a rotation into a matrix and a pixel size, then has MuPDF render the page
 * straight into the caller's memory. Asking for the size and drawing both go through the same
 * placement calculation, so a buffer made to the reported size passes the check before drawing.
 * Bad requests are refused before any MuPDF drawing object exists.
 */
#include "platform/host/viewer/PageDrawing.h"

#include <cmath>
#include <string>

namespace host {
namespace {

// Beyond this an image is a mistake rather than a page someone looks at.
constexpr double kMaxPixels = 1 << 28;

[[noreturn]] void Refuse(const std::string& reason) {
    throw sdk::HostError(sdk::kErrorGeneral, reason);
}

struct Placement {
    fz_matrix transform;
    PixelSize size;
};

Placement PlacementOf(const PdfPage& page, const PageDrawing& drawing) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(drawing.scale > 0) || !std::isfinite(drawing.scale)) {
        Refuse("a page is drawn at a positive scale");
    }
    if (drawing.rotation % 90 != 0) {
        Refuse("a page turns by quarter turns, not by " + std::to_string(drawing.rotation) + " degrees");
    }
    pdf_page* loaded = page.get();
    const fz_rect bounds = Guarded([&]() noexcept { return fz_bound_page(Mupdf(), &loaded->super); });
    const auto scale = static_cast<float>(drawing.scale);
    // The rotation applies to the page first and the scale after it. The remainder keeps its sign,
    // so -90 stays a quarter turn the other way.
    const fz_matrix turned =
        fz_pre_rotate(fz_scale(scale, scale), static_cast<float>(drawing.rotation % 360));
    const fz_rect shown = fz_transform_rect(bounds, turned);
    // Rounding up keeps a partly covered last column or row. A page of 612 x 792 points at scale
    // 1.5 and rotation 90 gives 1188 x 918 pixels.
    const double width = std::ceil(shown.x1 - shown.x0);
    const double height = std::ceil(shown.y1 - shown.y0);
    // Checked while the sizes are still doubles: the product cannot overflow as an integer would,
    // and the casts below only see values that fit.
    if (width * height > kMaxPixels || width < 1 || height < 1) {
        Refuse("the page would make an image of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels");
    }
    // Turning about the origin can move the page to negative coordinates; the translation brings
    // its top-left corner back to pixel 0, 0.
    return {fz_concat(turned, fz_translate(-shown.x0, -shown.y0)),
            {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}};
}

void CheckTarget(const ImageTarget& target, PixelSize size) {
    if (target.size.width != size.width || target.size.height != size.height) {
        Refuse("the image is " + std::to_string(target.size.width) + " x " +
               std::to_string(target.size.height) + " pixels, the page needs " + std::to_string(size.width) +
               " x " + std::to_string(size.height));
    }
    if (target.components != 3 && target.components != 4) {
        Refuse("an image has 3 or 4 components per pixel");
    }
    // The stride is in bytes, one per component, and may exceed the row's own length to leave
    // padding.
    if (target.pixels == nullptr || target.stride < target.size.width * target.components) {
        Refuse("the image has no room for its rows");
    }
}

}  // namespace

PixelSize PageImageSize(const PdfPage& page, const PageDrawing& drawing) {
    return PlacementOf(page, drawing).size;
}

void DrawPageInto(const PdfPage& page, const PageDrawing& drawing, const ImageTarget& target) {
    const Placement placement = PlacementOf(page, drawing);
    CheckTarget(target, placement.size);
    const int alpha = target.components == 4 ? 1 : 0;
    pdf_page* loaded = page.get();
    Guarded([&]() noexcept {
        fz_context* ctx = Mupdf();
        fz_pixmap* pixmap = nullptr;
        fz_device* device = nullptr;
        // MuPDF reports errors by longjmp, after which locals changed inside the try are reliable
        // only when marked this way.
        fz_var(pixmap);
        fz_var(device);
        fz_try(ctx) {
            // The pixmap borrows the caller's pixels, so dropping it later leaves them in place.
            pixmap = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), target.size.width, target.size.height,
                                             nullptr, alpha, target.stride, target.pixels);
            if (alpha != 0) {
                fz_clear_pixmap(ctx, pixmap);
            } else {
                fz_clear_pixmap_with_value(ctx, pixmap, 0xFF);
            }
            device = fz_new_draw_device(ctx, fz_identity, pixmap);
            fz_run_page(ctx, &loaded->super, device, placement.transform, nullptr);
            // Closing finishes pending drawing and can itself fail, so it belongs inside the try;
            // dropping alone does not replace it.
            fz_close_device(ctx, device);
        }
        fz_always(ctx) {
            // Runs after success and failure alike; whatever was not yet created is still null,
            // which the drop functions accept.
            fz_drop_device(ctx, device);
            fz_drop_pixmap(ctx, pixmap);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
}

}  // namespace host
