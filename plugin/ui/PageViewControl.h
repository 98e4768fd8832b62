// The page preview of the area dialog: one page of a document drawn through
// the host, upright as the viewer shows it and as large as fits, optionally
// zoomed into a region; the area as a red frame; mouse drags turned into
// rectangles of user space, for the area or for the zoom.
#pragma once

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <QTransform>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/sdk/HostTypes.h"
#include "plugin/engine/AcrobatPage.h"
#include "plugin/ui/PagePicture.h"
#include "plugin/ui/PreviewGeometry.h"

class QRubberBand;

namespace lintel {

class CPageViewControl : public QWidget {
    Q_OBJECT

public:
    enum class Tool { Area = 0, Zoom = 1 };
    // Told of every area drawn with the area tool: the area in user space
    // and the page it was drawn on.
    using AreaCallback = std::function<void(const sdk::FixedRect& area, std::int32_t pageIndex)>;

    explicit CPageViewControl(QWidget* parent = nullptr);

    // None shows the host's active document.
    void SetDocument(sdk::Document document);
    // 0-based; -1 shows no page. Painting clamps it to the document's pages.
    void SetPageIndex(std::int32_t pageIndex);
    std::int32_t PageIndex() const { return pageIndex_; }
    void SetShowArea(bool show);
    void SetInteractive(bool interactive);
    void SetTool(Tool tool);
    Tool CurrentTool() const { return tool_; }
    // In user space.
    void SetAreaRect(const sdk::FixedRect& area);
    const sdk::FixedRect& AreaRect() const { return area_; }
    // The region shown instead of the whole page, in user space; none when
    // the whole page is shown.
    std::optional<sdk::FixedRect> ZoomRect() const;
    void ShowWholePage();
    void SetZoomCursor(const QCursor& cursor);
    void SetAreaCallback(AreaCallback callback);

    // As the last paint left them: the transform from user space to client
    // pixels, and the crop box in client pixels (empty before a page was painted).
    const QTransform& PageToClient() const { return toClient_; }
    const QRect& PageRect() const { return pageRect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The page shown, its index clamped to the document's pages; none
    // without a document or page index. May raise sdk::HostError.
    std::optional<CAcrobatPage> AcquireShownPage();
    // Works out where the page lies in the client (the page box, the
    // transforms, the page rectangle); false when the page has no area.
    bool Place(const CAcrobatPage& page);
    // The zoom rectangle when set, else the page box.
    PageRegion ShownRegion() const;
    // Draws the page and the area; false when there is no page to draw.
    bool PaintPage(QPainter& painter);
    void PaintNoPreview(QPainter& painter) const;
    sdk::Document DocumentShown() const;
    // The rectangle spanned by the anchor and point, inside the page.
    QRectF DragRect(QPoint point) const;
    void UpdateCursor();

    sdk::Document document_ = nullptr;
    std::int32_t pageIndex_ = 0;
    bool showArea_ = false;
    bool interactive_ = false;
    Tool tool_ = Tool::Area;
    sdk::FixedRect area_{};
    sdk::FixedRect zoom_;
    sdk::FixedRect pageBox_{};
    QTransform toClient_;
    QTransform toPage_;
    QRect pageRect_;
    bool dragging_ = false;
    QPoint anchor_;
    QRubberBand* dragFrame_;
    QCursor zoomCursor_;
    AreaCallback areaCallback_;
    CPagePicture picture_;
};

}  // namespace lintel
