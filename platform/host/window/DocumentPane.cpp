#include "platform/host/window/DocumentPane.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/host/window/OutlineModel.h"
#include "platform/sdk/HostError.h"

namespace host::window {
namespace {

constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 32;
constexpr double kZoomStep = 1.2;
// The bookmarks panel's width when it first shows, in logical pixels.
constexpr int kBookmarksWidth = 220;

// Where an outline item leads: its page, then how far down it.
struct OutlinePlace {
    int page = -1;
    double top = 0;
    auto operator<=>(const OutlinePlace&) const = default;
};

OutlinePlace PlaceOf(const QModelIndex& item) {
    return {item.data(kPageRole).toInt(), item.data(kTopRole).toDouble()};
}

// The last item, in the outline's order, of those leading to the place or
// before it: the part of the document the place belongs to.
QModelIndex ItemLeadingTo(const QStandardItemModel& outline, OutlinePlace place) {
    QModelIndex found;
    OutlinePlace foundPlace;
    std::vector<QModelIndex> pending;
    for (int row = outline.rowCount() - 1; row >= 0; --row) {
        pending.push_back(outline.index(row, 0));
    }
    while (!pending.empty()) {
        const QModelIndex item = pending.back();
        pending.pop_back();
        const OutlinePlace target = PlaceOf(item);
        if (target.page >= 0 && target <= place && target >= foundPlace) {
            found = item;
            foundPlace = target;
        }
        for (int row = outline.rowCount(item) - 1; row >= 0; --row) {
            pending.push_back(outline.index(row, 0, item));
        }
    }
    return found;
}

}  // namespace

DocumentPane::DocumentPane(DocumentView& view, PageCache& cache, QWidget* parent)
    : QWidget(parent),
      view_(view),
      layout_(ReadPageGeometries(view.document())),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      bookmarks_(new QTreeView(splitter_)),
      scrollArea_(new QScrollArea(splitter_)),
      strip_(new PageStrip(view_, layout_, cache, scrollArea_)) {
    try {
        labels_.emplace(view_.document().get(), view_.pageCount());
    } catch (const sdk::HostError&) {
        // Pages without readable labels go by their numbers.
    }
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(splitter_);

    bookmarks_->setObjectName("bookmarks");
    bookmarks_->setHeaderHidden(true);
    bookmarks_->setModel(&outline_);
    LoadOutline(view_.document(), outline_);
    connect(bookmarks_, &QTreeView::clicked, this, &DocumentPane::OnBookmarkClicked);
    connect(bookmarks_, &QTreeView::activated, this, &DocumentPane::OnBookmarkClicked);
    connect(this, &DocumentPane::CurrentPageChanged, this, &DocumentPane::MarkOutlinePart);

    scrollArea_->setObjectName("pages");
    scrollArea_->setWidget(strip_);
    scrollArea_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scrollArea_->viewport()->installEventFilter(this);
    scrollArea_->verticalScrollBar()->setSingleStep(40);
    // A scroll bar that came and went would change the width a fitting zoom fits.
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(scrollArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, &DocumentPane::OnScrolled);
    connect(scrollArea_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DocumentPane::OnScrolled);
    connect(strip_, &PageStrip::ZoomStep, this, [this](int steps, QPoint) { ZoomBy(steps); });
    connect(strip_, &PageStrip::RenderFailed, this, &DocumentPane::Problem);

    splitter_->setStretchFactor(1, 1);
    splitter_->setCollapsible(1, false);
    ShowBookmarksPanel(view_.pageMode() == PageMode::WithBookmarks);
    Relayout();
}

QString DocumentPane::PageLabel(int page) const {
    return labels_.has_value() ? QString::fromStdString(labels_->Label(page)) : QString::number(page + 1);
}

bool DocumentPane::GoToPageNamed(const QString& text) {
    const QString wanted = text.trimmed();
    int page = labels_.has_value() ? labels_->FindPage(wanted.toStdString()) : -1;
    if (page < 0) {
        bool isNumber = false;
        const int number = wanted.toInt(&isNumber);
        if (!isNumber || number < 1 || number > view_.pageCount()) {
            return false;
        }
        page = number - 1;
    }
    ShowPage(page);
    return true;
}

void DocumentPane::ShowPage(int page) {
    view_.GoToPage(page);
    Relayout();
}

void DocumentPane::SetZoom(ZoomType type, double factor) {
    // The page at the top stays where it is in the view, at the new size.
    const DevicePoint before = view_.scroll();
    const double oldZoom = view_.zoom();
    view_.Zoom(type, factor);
    const double ratio = view_.zoom() / oldZoom;
    view_.ScrollTo({before.x * ratio, before.y * ratio});
    Relayout();
}

void DocumentPane::ZoomBy(int steps) {
    const double zoom = std::clamp(view_.zoom() * std::pow(kZoomStep, steps), kMinZoom, kMaxZoom);
    SetZoom(ZoomType::Keep, zoom);
}

void DocumentPane::SetPageMode(PageMode mode) {
    view_.SetPageMode(mode);
    ShowBookmarksPanel(mode == PageMode::WithBookmarks);
}

void DocumentPane::ShowBookmarksPanel(bool shown) {
    bookmarks_->setVisible(shown);
    // The splitter gives a panel that was hidden, or dragged shut, no width
    // when it shows again: it would be there without being seen.
    const QList<int> sizes = splitter_->sizes();
    if (shown && sizes.value(0) == 0) {
        const int total = std::max(sizes.value(0) + sizes.value(1), splitter_->width());
        splitter_->setSizes({kBookmarksWidth, std::max(kBookmarksWidth, total - kBookmarksWidth)});
    }
}

bool DocumentPane::CopySelection() const {
    if (view_.selection().empty()) {
        return false;
    }
    QApplication::clipboard()->setText(QString::fromStdString(view_.selection().text));
    return true;
}

void DocumentPane::SyncFromModel() {
    if (view_.dirty()) {
        try {
            strip_->DocumentChanged();
        } catch (const sdk::HostError& error) {
            emit Problem(QString::fromUtf8(error.what()));
        }
        LoadOutline(view_.document(), outline_);
    }
    ShowBookmarksPanel(view_.pageMode() == PageMode::WithBookmarks);
    Relayout();
}

void DocumentPane::Relayout() {
    layout_.Arrange(view_.zoom(), scrollArea_->viewport()->width());
    strip_->resize(layout_.size());
    ApplyScrollFromModel();
    strip_->update();
    emit ZoomChanged();
    emit CurrentPageChanged(view_.currentPage());
}

void DocumentPane::ApplyScrollFromModel() {
    applyingModel_ = true;
    const QRect page = layout_.PageRect(std::clamp(view_.currentPage(), 0, layout_.pageCount() - 1));
    const DevicePoint scroll = view_.scroll();
    scrollArea_->horizontalScrollBar()->setValue(page.left() + static_cast<int>(std::lround(scroll.x)));
    scrollArea_->verticalScrollBar()->setValue(page.top() + static_cast<int>(std::lround(scroll.y)));
    applyingModel_ = false;
    const int top = scrollArea_->verticalScrollBar()->value();
    strip_->RequestPages(top, top + scrollArea_->viewport()->height());
}

void DocumentPane::OnScrolled() {
    if (applyingModel_) {
        return;
    }
    const int left = scrollArea_->horizontalScrollBar()->value();
    const int top = scrollArea_->verticalScrollBar()->value();
    // The page that fills the top of the viewport is the current one.
    const int page = layout_.PageAt(top + PageLayout::kGap);
    const QRect rect = layout_.PageRect(page);
    const ZoomType type = view_.zoomType();
    const bool pageChanged = page != view_.currentPage();
    if (pageChanged) {
        view_.GoToPage(page);
    }
    view_.ScrollTo({double(left - rect.left()), double(top - rect.top())});
    strip_->RequestPages(top, top + scrollArea_->viewport()->height());
    if (!pageChanged) {
        MarkOutlinePart();
    }
    if (pageChanged) {
        // A fitting zoom follows the page's size; pages of other sizes get
        // their own zoom only when the user asks for it again.
        if (type != ZoomType::Keep && std::abs(view_.zoom() - layout_.zoom()) > 1e-9) {
            view_.Zoom(ZoomType::Keep, layout_.zoom());
        }
        emit CurrentPageChanged(page);
    }
}

void DocumentPane::MarkOutlinePart() {
    // A heading in the upper third of the view starts the part being read.
    const double zoom = layout_.zoom();
    const double top = (view_.scroll().y + scrollArea_->viewport()->height() / 3.0) / zoom;
    const QModelIndex item = ItemLeadingTo(outline_, {view_.currentPage(), top});
    // Of items leading to the same place, the one the user clicked stays marked.
    const QModelIndex marked = bookmarks_->currentIndex();
    if (item.isValid() && (!marked.isValid() || PlaceOf(marked) != PlaceOf(item))) {
        bookmarks_->setCurrentIndex(item);
        bookmarks_->scrollTo(item);
    }
}

void DocumentPane::OnBookmarkClicked(const QModelIndex& index) {
    const int page = index.data(kPageRole).toInt();
    if (page >= 0 && page < view_.pageCount()) {
        ShowPage(page);
    }
}

bool DocumentPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // The fitting zooms leave the gap around the page free.
        view_.SetViewportSize({double(std::max(1, size.width() - 2 * PageLayout::kGap)),
                               double(std::max(1, size.height() - 2 * PageLayout::kGap))});
        // Pages are centred in the viewport's width, and a strip left wider
        // than a viewport that shrank would scroll sideways for nothing.
        Relayout();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace host::window
