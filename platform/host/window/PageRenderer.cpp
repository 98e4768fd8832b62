#include "platform/host/window/PageRenderer.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/host/pdf/MupdfContext.h"
#include "platform/sdk/HostError.h"

namespace host::window {
namespace {

// A page is never drawn into more pixels than this (about 160 MB), however
// far it is zoomed: the zoom is lowered to fit.
constexpr double kMaxPixels = 40e6;

// MuPDF draws straight into the image's pixels, in the byte order of Qt's
// 32-bit format: blue, green, red, then the opaque alpha.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "MuPDF's BGRA samples are QImage::Format_RGB32 on this byte order");

struct PixmapDeleter {
    void operator()(fz_pixmap* pixmap) const noexcept { fz_drop_pixmap(Mupdf(), pixmap); }
};
struct BufferDeleter {
    void operator()(fz_buffer* buffer) const noexcept { fz_drop_buffer(Mupdf(), buffer); }
};
struct OutputDeleter {
    void operator()(fz_output* output) const noexcept { fz_drop_output(Mupdf(), output); }
};

MupdfPtr<pdf_document> OpenSnapshot(const QByteArray& bytes) {
    MupdfPtr<fz_stream> stream(Guarded([&]() noexcept {
        return fz_open_memory(Mupdf(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                              static_cast<size_t>(bytes.size()));
    }));
    return MupdfPtr<pdf_document>(
        Guarded([&]() noexcept { return pdf_open_document_with_stream(Mupdf(), stream.get()); }));
}

// A null image when cookie was told to abort while the page was drawn.
QImage Render(pdf_document* document, int index, double scale, fz_cookie& cookie) {
    const MupdfPtr<pdf_page> page = LoadPage(document, index);
    const fz_rect bounds = Guarded([&]() noexcept { return fz_bound_page(Mupdf(), &page->super); });
    const double pixels = (bounds.x1 - bounds.x0) * (bounds.y1 - bounds.y0) * scale * scale;
    if (pixels > kMaxPixels) {
        scale *= std::sqrt(kMaxPixels / pixels);
    }
    const auto s = static_cast<float>(scale);
    const fz_matrix ctm = fz_scale(s, s);
    const fz_irect box = fz_round_rect(fz_transform_rect(bounds, ctm));
    QImage image(box.x1 - box.x0, box.y1 - box.y0, QImage::Format_RGB32);
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    fz_context* ctx = Mupdf();
    // The pixmap borrows the image's pixels: no copy between MuPDF and Qt.
    const std::unique_ptr<fz_pixmap, PixmapDeleter> pixmap(Guarded([&]() noexcept {
        return fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), box, nullptr, 1, image.bits());
    }));
    Guarded([&]() noexcept { fz_clear_pixmap_with_value(ctx, pixmap.get(), 0xff); });
    const MupdfPtr<fz_device> device(
        Guarded([&]() noexcept { return fz_new_draw_device(ctx, fz_identity, pixmap.get()); }));
    // MuPDF draws the page's annotations with it, as their appearance streams show them.
    Guarded([&]() noexcept {
        fz_run_page(ctx, &page->super, device.get(), ctm, &cookie);
        fz_close_device(ctx, device.get());
    });
    if (cookie.abort != 0) {
        return {};
    }
    return image;
}

}  // namespace

std::shared_ptr<const QByteArray> SnapshotOf(const PdfDocument& document) {
    const std::unique_ptr<fz_buffer, BufferDeleter> buffer(
        Guarded([]() noexcept { return fz_new_buffer(Mupdf(), 1 << 16); }));
    {
        const std::unique_ptr<fz_output, OutputDeleter> output(
            Guarded([&]() noexcept { return fz_new_output_with_buffer(Mupdf(), buffer.get()); }));
        Guarded([&]() noexcept {
            pdf_write_options options = pdf_default_write_options;
            pdf_write_document(Mupdf(), document.get(), output.get(), &options);
            fz_close_output(Mupdf(), output.get());
        });
    }
    unsigned char* data = nullptr;
    const size_t length = fz_buffer_storage(Mupdf(), buffer.get(), &data);
    return std::make_shared<const QByteArray>(reinterpret_cast<const char*>(data),
                                              static_cast<qsizetype>(length));
}

PageRenderer::PageRenderer(std::string path, QObject* parent) : QThread(parent) {
    source_.path = std::move(path);
}

PageRenderer::~PageRenderer() {
    {
        const QMutexLocker lock(&mutex_);
        stopping_ = true;
        // MuPDF polls the flag while it draws; a page nobody will see is
        // given up rather than finished.
        cookie_.abort = 1;
        wake_.wakeAll();
    }
    wait();
}

void PageRenderer::Want(std::vector<RenderRequest> requests) {
    const QMutexLocker lock(&mutex_);
    wanted_ = std::move(requests);
    wake_.wakeAll();
}

void PageRenderer::UseSnapshot(std::shared_ptr<const QByteArray> bytes, std::uint64_t revision) {
    const QMutexLocker lock(&mutex_);
    source_.snapshot = std::move(bytes);
    source_.revision = revision;
}

bool PageRenderer::Next(RenderRequest& request, Source& source) {
    QMutexLocker lock(&mutex_);
    while (!stopping_ && wanted_.empty()) {
        wake_.wait(&mutex_);
    }
    if (stopping_) {
        return false;
    }
    request = wanted_.front();
    wanted_.erase(wanted_.begin());
    source = source_;
    return true;
}

void PageRenderer::run() {
    // Declared first, so that it goes last: everything below was made in it.
    const ThreadContext context;
    Source opened;
    bool open = false;
    MupdfPtr<pdf_document> document;
    RenderRequest request;
    Source source;
    while (Next(request, source)) {
        try {
            if (!open || source.revision != opened.revision) {
                document.reset();
                document = source.snapshot != nullptr ? OpenSnapshot(*source.snapshot) : OpenPdf(source.path);
                // The document reads from the snapshot's bytes while it is open.
                opened = source;
                open = true;
            }
            const QImage image = Render(document.get(), request.page, request.scale, cookie_);
            if (!image.isNull()) {
                emit Rendered(request.page, request.scale, opened.revision, image);
            }
        } catch (const sdk::HostError& error) {
            emit Failed(request.page, QString::fromUtf8(error.what()));
        } catch (const std::bad_alloc&) {
            emit Failed(request.page, QStringLiteral("not enough memory to draw the page"));
        }
    }
    document.reset();
}

}  // namespace host::window
