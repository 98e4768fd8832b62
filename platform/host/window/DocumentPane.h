// One tab of the main window: a document view drawn as a continuous strip
// of pages beside its bookmarks panel. The view model keeps the page, zoom,
// page mode, scroll position and selection; the pane draws them and turns
// what the user does into calls on the model.
#pragma once

#include <QScrollArea>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWidget>

#include <memory>
#include <optional>

#include "platform/host/pdf/PageLabels.h"
#include "platform/host/viewer/DocumentView.h"
#include "platform/host/window/PageCache.h"
#include "platform/host/window/PageLayout.h"
#include "platform/host/window/PageStrip.h"

namespace host::window {

class DocumentPane final : public QWidget {
    Q_OBJECT

public:
    // Raises sdk::HostError when the document's pages cannot be read.
    DocumentPane(DocumentView& view, PageCache& cache, QWidget* parent = nullptr);

    DocumentView& view() { return view_; }
    PageStrip& strip() { return *strip_; }
    QTreeView& bookmarks() { return *bookmarks_; }
    QScrollArea& scrollArea() { return *scrollArea_; }
    const PageLayout& layout() const { return layout_; }

    // The page's label, or its number from 1 when the document has none.
    QString PageLabel(int page) const;
    // Shows the page whose label is text, or else the page numbered text
    // from 1; false when there is none.
    bool GoToPageNamed(const QString& text);
    void ShowPage(int page);
    void SetZoom(ZoomType type, double factor);
    // Zooms in (positive) or out by steps of a fifth.
    void ZoomBy(int steps);
    void SetPageMode(PageMode mode);
    // Puts the selected text on the clipboard; false when nothing is selected.
    bool CopySelection() const;

    // Draws the model again as it is now: after a plug-in has moved the
    // view, selected text or changed the document.
    void SyncFromModel();

signals:
    void CurrentPageChanged(int page);
    void ZoomChanged();
    void Problem(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowBookmarksPanel(bool shown);
    void Relayout();
    void ApplyScrollFromModel();
    void OnScrolled();
    void OnBookmarkClicked(const QModelIndex& index);
    // Marks the outline item of the part of the document the view shows.
    void MarkOutlinePart();

    DocumentView& view_;
    PageLayout layout_;
    std::optional<PageLabels> labels_;
    QSplitter* splitter_;
    QTreeView* bookmarks_;
    QStandardItemModel outline_;
    QScrollArea* scrollArea_;
    PageStrip* strip_;
    bool applyingModel_ = false;
};

}  // namespace host::window
