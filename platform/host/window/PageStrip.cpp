/*
 * Draws the visible pages from cached images and turns mouse drags into text selections. A paint
 * that finds an image missing fills the page white and calls RequestPages; SendRequests later
 * hands the list to the renderer's thread, and OnRendered stores the result and repaints that
 * page. The revision and the zoom are part of KeyOf, so images of an older state or another zoom
 * are not drawn. The mouse handlers share dragPage_ and drag_, with dragPage_ at -1 when no drag
 * is on.
 */
#include "platform/host/window/PageStrip.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

#include "platform/sdk/HostError.h"

namespace host::window {
namespace {

const QColor kBackground(0x5a, 0x5f, 0x66);
const QColor kSelection(0x30, 0x80, 0xff, 0x60);

QPointF ToStrip(const ViewPlacement& placement, const QRect& pageRect, UserPoint point) {
    const DevicePoint device = UserToDevice(placement, point);
    return {pageRect.left() + device.x, pageRect.top() + device.y};
}

}  // namespace

PageStrip::PageStrip(DocumentView& view, PageLayout& layout, PageCache& cache, QWidget* parent)
    : QWidget(parent), view_(view), layout_(layout), cache_(cache), renderer_(view.path()) {
    // paintEvent covers its whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    // Rendered is emitted on the renderer's thread; queueing brings OnRendered to this widget's
    // thread, where the cache is used without a lock. The thread starts only after both
    // connections are made.
    connect(&renderer_, &PageRenderer::Rendered, this, &PageStrip::OnRendered, Qt::QueuedConnection);
    connect(
        &renderer_, &PageRenderer::Failed, this,
        [this](int page, const QString& reason) {
            emit RenderFailed(tr("Page %1: %2").arg(page + 1).arg(reason));
        },
        Qt::QueuedConnection);
    renderer_.start(QThread::LowPriority);
}

void PageStrip::DocumentChanged() {
    // The new revision changes KeyOf at once, and OnRendered refuses images still being drawn from
    // the old copy. Forget then frees the room of the stored ones, which KeyOf would not find
    // again.
    renderer_.UseSnapshot(SnapshotOf(view_.document()), ++revision_);
    cache_.Forget(reinterpret_cast<std::uintptr_t>(this));
    update();
}

double PageStrip::DeviceScale() const {
    return layout_.zoom() * devicePixelRatioF();
}

PageKey PageStrip::KeyOf(int page) const {
    return {reinterpret_cast<std::uintptr_t>(this), revision_, page, ScaleKey(DeviceScale())};
}

void PageStrip::RequestPages(int top, int bottom) {
    band_ = {top, bottom};
    if (!requestPending_) {
        requestPending_ = true;
        QMetaObject::invokeMethod(this, &PageStrip::SendRequests, Qt::QueuedConnection);
    }
}

void PageStrip::SendRequests() {
    // Cleared before the work, so that a request made from here on posts a new call.
    requestPending_ = false;
    const std::vector<int> visible = layout_.PagesBetween(band_.first, band_.second);
    if (visible.empty()) {
        return;
    }
    // With pages 3 and 4 visible out of 10, the order becomes 3, 4, 5, 2.
    std::vector<int> wanted = visible;
    // The pages just outside are drawn next, so that a small scroll finds them ready.
    if (visible.back() + 1 < layout_.pageCount()) {
        wanted.push_back(visible.back() + 1);
    }
    if (visible.front() > 0) {
        wanted.push_back(visible.front() - 1);
    }
    std::vector<RenderRequest> requests;
    for (const int page : wanted) {
        if (cache_.Find(KeyOf(page)).isNull()) {
            requests.push_back({page, DeviceScale()});
        }
    }
    // An empty list is sent too: it cancels what was still wanted for an earlier band.
    renderer_.Want(std::move(requests));
}

void PageStrip::OnRendered(int page, double scale, quint64 revision, const QImage& image) {
    // The zoom, the document or the page count may have changed since the request. scale is the
    // one asked for, even when the renderer lowered it for a huge page, so the keys still agree.
    if (revision != revision_ || ScaleKey(scale) != ScaleKey(DeviceScale()) || page >= layout_.pageCount()) {
        return;
    }
    cache_.Insert(KeyOf(page), image);
    update(layout_.PageRect(page));
}

void PageStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), kBackground);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::vector<int> pages = layout_.PagesBetween(event->rect().top(), event->rect().bottom());
    bool missing = false;
    for (const int page : pages) {
        const QRect rect = layout_.PageRect(page);
        const QImage image = cache_.Find(KeyOf(page));
        if (image.isNull()) {
            painter.fillRect(rect, Qt::white);
            missing = true;
        } else {
            painter.drawImage(rect, image);
        }
        PaintSelection(painter, page);
    }
    if (missing) {
        RequestPages(event->rect().top(), event->rect().bottom());
    }
    if (drag_.has_value()) {
        painter.setPen(QPen(QColor(0x30, 0x80, 0xff), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*drag_);
    }
}

void PageStrip::PaintSelection(QPainter& painter, int page) const {
    const TextSelection& selection = view_.selection();
    if (selection.empty()) {
        return;
    }
    const ViewPlacement placement = layout_.PlacementOf(page);
    const QRect rect = layout_.PageRect(page);
    QPainterPath path;
    for (const SelectedWord& word : selection.words) {
        if (word.page != page) {
            continue;
        }
        path.addPolygon(
            QPolygonF({ToStrip(placement, rect, word.quad.tl), ToStrip(placement, rect, word.quad.tr),
                       ToStrip(placement, rect, word.quad.br), ToStrip(placement, rect, word.quad.bl)}));
        path.closeSubpath();
    }
    painter.fillPath(path, kSelection);
}

void PageStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    dragStart_ = event->position().toPoint();
    // Between two pages this picks one of them; it is -1 only for a layout without pages, which
    // makes move and release do nothing.
    dragPage_ = layout_.PageAt(dragStart_.y());
    drag_.reset();
}

void PageStrip::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) != 0 && dragPage_ >= 0) {
        SelectInDrag(event->position().toPoint());
    }
}

void PageStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || dragPage_ < 0) {
        return;
    }
    SelectInDrag(event->position().toPoint());
    dragPage_ = -1;
    // The selection stays; only the dashed rectangle goes.
    drag_.reset();
    update();
}

void PageStrip::SelectInDrag(QPoint end) {
    const QRect dragged = QRect(dragStart_, end).normalized();
    drag_ = dragged;
    // A drag selects on the page it began on, as far as that page reaches.
    const QRect page = layout_.PageRect(dragPage_);
    // Moved to the page's own origin, since PlacementOf leaves the page's offset out.
    const QRect onPage = dragged.intersected(page).translated(-page.topLeft());
    if (onPage.isEmpty()) {
        view_.ClearSelection();
    } else {
        const ViewPlacement placement = layout_.PlacementOf(dragPage_);
        // right() and bottom() name the last pixel inside, hence the + 1: pixels 10 to 19 make a
        // box from 10 to 20.
        const UserBox box =
            DeviceBoxToUser(placement, {double(onPage.left()), double(onPage.top()),
                                        double(onPage.right() + 1), double(onPage.bottom() + 1)});
        try {
            view_.SelectWordsInBox(dragPage_, box);
        } catch (const sdk::HostError& error) {
            view_.ClearSelection();
            emit RenderFailed(QString::fromUtf8(error.what()));
        }
    }
    update();
    emit SelectionChanged();
}

void PageStrip::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) == 0) {
        // An ignored event goes on to the parent, which can scroll with it.
        event->ignore();
        return;
    }
    // Qt counts 120 for one notch of a common wheel: 240 gives 2 steps, -120 gives -1.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        emit ZoomStep(steps, event->position().toPoint());
    }
    event->accept();
}

}  // namespace host::window
