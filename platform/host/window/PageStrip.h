// The pages of one document view, one below the other, drawn from rendered
// images, with the view's text selection over them. Dragging across a page
// selects the words inside the dragged rectangle; Ctrl+wheel zooms.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/host/viewer/DocumentView.h"
#include "platform/host/window/PageCache.h"
#include "platform/host/window/PageLayout.h"
#include "platform/host/window/PageRenderer.h"

namespace host::window {

class PageStrip final : public QWidget {
    Q_OBJECT

public:
    PageStrip(DocumentView& view, PageLayout& layout, PageCache& cache, QWidget* parent = nullptr);

    // Pages drawn from now on show the document as it is in memory.
    void DocumentChanged();
    // Asks for the pages in the strip's band from top to bottom, and one
    // page either side of it, at the screen's resolution. The asking waits
    // for the events at hand, so that a burst of layouts (opening, zooming,
    // resizing) asks once, for the band and zoom it ends with.
    void RequestPages(int top, int bottom);
    // Whether the page is rendered at the zoom shown now, ready to draw.
    bool HasImageOf(int page) const { return cache_.Contains(KeyOf(page)); }
    // The drag rectangle as the selection was last made from it, in strip coordinates.
    std::optional<QRect> dragRect() const { return drag_; }

signals:
    // A step of Ctrl+wheel: positive to zoom in.
    void ZoomStep(int steps, QPoint anchor);
    void SelectionChanged();
    void RenderFailed(const QString& reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SendRequests();
    void OnRendered(int page, double scale, quint64 revision, const QImage& image);
    double DeviceScale() const;
    PageKey KeyOf(int page) const;
    void SelectInDrag(QPoint end);
    void PaintSelection(QPainter& painter, int page) const;

    DocumentView& view_;
    PageLayout& layout_;
    PageCache& cache_;
    PageRenderer renderer_;
    std::uint64_t revision_ = 0;
    std::pair<int, int> band_;
    bool requestPending_ = false;
    QPoint dragStart_;
    int dragPage_ = -1;
    std::optional<QRect> drag_;
};

}  // namespace host::window
