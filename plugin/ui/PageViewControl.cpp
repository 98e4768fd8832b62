/*
 * Paints one page of a document and lets the user drag a rectangle on it, which becomes either the
 * zoomed region or the marked area. Painting and a mouse press both acquire the page and call
 * Place, which stores the transforms between page and client pixels; the release uses the stored
 * inverse to turn the drag into page coordinates. Page access runs inside HostTry, so a host error
 * while painting ends in the "No Preview Available" notice.
 */
#include "plugin/ui/PageViewControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "plugin/engine/AcrobatPage.h"
#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"

namespace lintel {
namespace {

constexpr sdk::Fixed kLowestFixed = std::numeric_limits<sdk::Fixed>::min();
constexpr sdk::Fixed kHighestFixed = std::numeric_limits<sdk::Fixed>::max();
// Stands for "no zoom": IsSet rejects it and the media box is shown instead.
constexpr sdk::FixedRect kNoZoom{kLowestFixed, kLowestFixed, kLowestFixed, kLowestFixed};

// A zoom rectangle with any edge at either end of the fixed-point range is
// no region at all.
bool IsSet(const sdk::FixedRect& zoom) {
    // One extreme edge is enough to reject the rectangle, even when the other three are ordinary
    // values.
    const std::array edges{zoom.left, zoom.top, zoom.right, zoom.bottom};
    return std::none_of(edges.begin(), edges.end(),
                        [](sdk::Fixed edge) { return edge == kLowestFixed || edge == kHighestFixed; });
}

// Pixels above the vertical centre at which "No Preview Available" begins.
constexpr int kNoPreviewRise = 4;

}  // namespace

// The rubber band is a child of this widget, which therefore deletes it.
CPageViewControl::CPageViewControl(QWidget* parent)
    : QWidget(parent), zoom_(kNoZoom), dragFrame_(new QRubberBand(QRubberBand::Rectangle, this)) {
    dragFrame_->hide();
}

// With a null document the preview follows the host's active view, see DocumentShown.
void CPageViewControl::SetDocument(sdk::Document document) {
    document_ = document;
    update();
}

// A negative index means no page and gives the plain cursor; one past the end is accepted here and
// pulled back when the page is acquired.
void CPageViewControl::SetPageIndex(std::int32_t pageIndex) {
    pageIndex_ = pageIndex;
    UpdateCursor();
    update();
}

void CPageViewControl::SetShowArea(bool show) {
    showArea_ = show;
    update();
}

// Needs no repaint: the flag affects only the cursor and whether a press starts a drag.
void CPageViewControl::SetInteractive(bool interactive) {
    interactive_ = interactive;
    UpdateCursor();
}

void CPageViewControl::SetTool(Tool tool) {
    tool_ = tool;
    UpdateCursor();
}

void CPageViewControl::SetAreaRect(const sdk::FixedRect& area) {
    area_ = area;
    update();
}

std::optional<sdk::FixedRect> CPageViewControl::ZoomRect() const {
    return IsSet(zoom_) ? std::optional(zoom_) : std::nullopt;
}

void CPageViewControl::ShowWholePage() {
    zoom_ = kNoZoom;
    update();
}

void CPageViewControl::SetZoomCursor(const QCursor& cursor) {
    zoomCursor_ = cursor;
    UpdateCursor();
}

void CPageViewControl::SetAreaCallback(AreaCallback callback) {
    areaCallback_ = std::move(callback);
}

void CPageViewControl::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!PaintPage(painter)) {
        PaintNoPreview(painter);
    }
}

// Makes host calls without catching their errors, so callers run it inside HostTry.
std::optional<CAcrobatPage> CPageViewControl::AcquireShownPage() {
    const sdk::Document document = DocumentShown();
    if (document == nullptr || pageIndex_ < 0) {
        return std::nullopt;
    }
    const sdk::ModelTable& model = *Host().model;
    const std::int32_t count = model.DocGetNumPages(document);
    if (count <= 0) {
        return std::nullopt;
    }
    // The clamped index is stored, so the cache key and the area callback see the page really
    // shown: index 9 in a document of 5 pages becomes 4.
    pageIndex_ = std::clamp(pageIndex_, 0, count - 1);
    return CAcrobatPage(model.DocAcquirePage(document, pageIndex_));
}

// The media box is stored first because ShownRegion falls back on it. When no transform can be
// made, the page rectangle is emptied, which leaves a drag nothing to select, while the transforms
// keep their old values.
bool CPageViewControl::Place(const CAcrobatPage& page) {
    pageBox_ = Host().model->PageGetMediaBox(page.Handle());
    const std::optional<QTransform> toClient = lintel::PageToClient(ShownRegion(), page.Rotation(), size());
    if (!toClient) {
        pageRect_ = QRect();
        return false;
    }
    toClient_ = *toClient;
    toPage_ = toClient_.inverted();
    pageRect_ = ClientPixelsOf(toClient_, RegionOf(*page.CropBox()));
    return true;
}

PageRegion CPageViewControl::ShownRegion() const {
    return RegionOf(IsSet(zoom_) ? zoom_ : pageBox_);
}

bool CPageViewControl::PaintPage(QPainter& painter) {
    const auto painted = HostTry([&] {
        const std::optional<CAcrobatPage> page = AcquireShownPage();
        if (!page || !Place(*page)) {
            return false;
        }
        // Built after AcquireShownPage and Place, so that it holds the clamped index and the
        // region from the current media box.
        const CPagePicture::Key key{DocumentShown(), pageIndex_, size(), ShownRegion()};
        painter.drawImage(
            0, 0, picture_.Picture(key, page->Handle(), toClient_, RegionOf(*page->CropBox()), pageRect_));
        if (showArea_) {
            const QRect frame = ClientPixelsOf(toClient_, RegionOf(area_));
            // Keeps the frame from being drawn outside the crop box when the area reaches beyond
            // it.
            painter.setClipRect(pageRect_);
            painter.setPen(QPen(QColor(255, 0, 0), 1));
            painter.setBrush(Qt::NoBrush);
            // A pen of one pixel draws the outline one pixel past a
            // rectangle's size; the frame keeps inside its edges.
            painter.drawRect(frame.adjusted(0, 0, -1, -1));
        }
        return true;
    });
    return painted.value_or(false);
}

void CPageViewControl::PaintNoPreview(QPainter& painter) const {
    const QString text = QStringLiteral("No Preview Available");
    painter.setFont(font());
    // Written alike whether the preview is enabled or not: it is a notice,
    // not a control.
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int left = (width() - metrics.horizontalAdvance(text)) / 2;
    const int top = height() / 2 - kNoPreviewRise;
    // drawText takes the baseline, hence the ascent: in a widget 100 pixels high the text's top is
    // 50 - 4 = 46.
    painter.drawText(left, top + metrics.ascent(), text);
}

sdk::Document CPageViewControl::DocumentShown() const {
    if (document_ != nullptr) {
        return document_;
    }
    // Catches host errors itself, so it can be called outside another HostTry; an error and a
    // missing view both give null.
    return HostTry([] {
               const sdk::DocView view = HostActiveDocView();
               return view != nullptr ? HostDocViewDocument(view) : nullptr;
           })
        .value_or(nullptr);
}

QRectF CPageViewControl::DragRect(QPoint point) const {
    // Normalizing allows a drag in any direction: from (50, 60) to (20, 10) spans 20 to 50 across
    // and 10 to 60 down, before it is cut to the crop box.
    return QRectF(QPointF(anchor_), QPointF(point)).normalized().intersected(QRectF(pageRect_));
}

void CPageViewControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !interactive_ || dragging_) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The page's place as it is now, not as the last paint found it: a zoom
    // or page change may still wait for its paint.
    const bool placed = HostTry([this] {
                            const std::optional<CAcrobatPage> page = AcquireShownPage();
                            return page && Place(*page);
                        }).value_or(false);
    if (!placed) {
        // Place may not have run, and a rectangle left from an earlier paint would let the drag
        // select on a page that could not be acquired.
        pageRect_ = QRect();
    }
    // The widget keeps the mouse while the button is held, so the drag
    // follows it out of the preview.
    dragging_ = true;
    anchor_ = event->position().toPoint();
    dragFrame_->setGeometry(QRect(anchor_, QSize(0, 0)));
    dragFrame_->show();
}

void CPageViewControl::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Only the visible frame is cut to the widget as well; the release works from DragRect alone.
    const QRectF spanned = DragRect(event->position().toPoint()).intersected(QRectF(rect()));
    // A drag that covers nothing of the page collapses the frame to a point at the anchor.
    const QRect shown = spanned.isEmpty() ? QRect(anchor_, QSize(0, 0)) : spanned.toRect();
    if (shown != dragFrame_->geometry()) {
        dragFrame_->setGeometry(shown);
    }
}

void CPageViewControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QRectF dragged = DragRect(event->position().toPoint());
    // Cleared before the callback below, so a press that arrives while it runs can start a new
    // drag.
    dragging_ = false;
    dragFrame_->hide();
    // A click, or a drag along one line, draws nothing.
    if (dragged.width() > 1 && dragged.height() > 1) {
        // Relies on the inverse transform from the latest successful Place, at the press or in a
        // paint since.
        const sdk::FixedRect user = FixedRectOf(RegionUnder(toPage_, dragged));
        if (tool_ == Tool::Area) {
            area_ = user;
        } else {
            zoom_ = user;
        }
    }
    update();
    // Runs after a mere click too, then with the area unchanged; the zoom tool does not report.
    if (tool_ == Tool::Area && areaCallback_) {
        areaCallback_(area_, pageIndex_);
    }
}

// Depends on the page index, the interactive flag, the tool and the zoom cursor, so the setter of
// each calls it.
void CPageViewControl::UpdateCursor() {
    if (pageIndex_ >= 0 && interactive_) {
        setCursor(tool_ == Tool::Zoom ? zoomCursor_ : QCursor(Qt::CrossCursor));
    } else {
        unsetCursor();
    }
}

}  // namespace lintel
