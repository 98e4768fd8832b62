/*
 * Lists the matches of a finished run in a modeless window and acts on the selected one. A click
 * on a row shows the match in the host's viewer; the highlight buttons do the same and then mark
 * it, while the bookmark button works from the record alone. The whole list can be saved, exported
 * or used to copy files, from the menu or through two links that open an existing file or start
 * the saving. The model made in SetUpList is the link between rows and records, so it must exist
 * before anything asks for a selection or a count.
 */
#include "plugin/ui/DlgSearchResultsAction.h"

#include <QHeaderView>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include "plugin/marking/ResultMarking.h"
#include "plugin/ui/HelpTopics.h"
#include "plugin/ui/MatchingFilesCopy.h"
#include "plugin/ui/Profile.h"
#include "plugin/ui/Resources.h"
#include "plugin/ui/ResultSaveFlows.h"
#include "plugin/ui/ResultsModel.h"
#include "ui_DlgSearchResultsAction.h"

namespace lintel {
namespace {

constexpr const char* kPlacementSection = "DlgSearchResultAction";
constexpr const char* kPlacementKey = "WP";
constexpr const char* kHelpTopic = "SearchResults.htm";
// The buttons' pictures fill this part of their square.
constexpr double kIconShare = 0.8;

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CDlgSearchResultsAction::CDlgSearchResultsAction(CSearchSettings& settings, std::string reportPath,
                                                 std::string csvPath, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::DlgSearchResultsAction>()),
      settings_(settings),
      reportPath_(std::move(reportPath)),
      csvPath_(std::move(csvPath)) {
    ui_->setupUi(this);
    setModal(false);
    MakeMenuBar();
    SetUpButtons();
    SetUpList();
    SetUpLinks();
    // Has to follow SetUpList, which creates the model that is counted here.
    ui_->totalLabel->setText(QString("Total number of matches found: %1").arg(model_->rowCount()));
    // Closing only hides the window; the dialog and its list live on until the owner destroys
    // them.
    connect(ui_->closeButton, &QPushButton::clicked, this, &QWidget::hide);
    RestorePlacement();
    display_ = ReadDisplayOptions();
}

// Saved on destruction because the Close button merely hides the window. The QWidget part is still
// whole while this body runs, so its geometry can be read.
CDlgSearchResultsAction::~CDlgSearchResultsAction() {
    // Not worth a message: the placement only saves the user moving the window again.
    (void)CProfile().WriteBytes(kPlacementSection, kPlacementKey, saveGeometry());
}

void CDlgSearchResultsAction::MakeMenuBar() {
    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu("&File");
    file->addAction(ui_->saveReportAction);
    file->addAction(ui_->exportSpreadsheetAction);
    file->addAction(ui_->copyFilesAction);
    QMenu* options = menuBar_->addMenu("&Options");
    options->addAction(ui_->viewSettingsAction);
    QMenu* help = menuBar_->addMenu("&Help");
    help->addAction(ui_->helpAction);
    layout()->setMenuBar(menuBar_);
    connect(ui_->saveReportAction, &QAction::triggered, this, &CDlgSearchResultsAction::OnSaveReport);
    connect(ui_->exportSpreadsheetAction, &QAction::triggered, this, &CDlgSearchResultsAction::OnExport);
    connect(ui_->copyFilesAction, &QAction::triggered, this, &CDlgSearchResultsAction::OnCopyFiles);
    connect(ui_->viewSettingsAction, &QAction::triggered, this, &CDlgSearchResultsAction::OnViewSettings);
    connect(ui_->helpAction, &QAction::triggered, this, [] { OpenHelpTopic(kHelpTopic); });
}

void CDlgSearchResultsAction::SetUpButtons() {
    // The ":/" paths below are looked up among the registered Qt resources, so registering must
    // come before the icons are made.
    RegisterResources();
    struct CButtonFace {
        QToolButton* button;
        const char* icon;
    };
    const CButtonFace faces[] = {
        {ui_->bookmarkButton, ":/lintel/icons/bookmark.svg"},
        {ui_->yellowButton, ":/lintel/icons/highlight-yellow.svg"},
        {ui_->redButton, ":/lintel/icons/highlight-red.svg"},
        {ui_->greenButton, ":/lintel/icons/highlight-green.svg"},
    };
    // Square buttons sized by the desktop's font, their pictures filling most of them.
    const int side = fontMetrics().height() * 2;
    // The cast drops the fraction: with a font 16 pixels high the button is 32 wide and its
    // picture 25, from 25.6.
    const int iconSide = static_cast<int>(side * kIconShare);
    for (const CButtonFace& face : faces) {
        face.button->setIcon(QIcon(face.icon));
        face.button->setFixedSize(side, side);
        face.button->setIconSize({iconSide, iconSide});
    }
    connect(ui_->bookmarkButton, &QToolButton::clicked, this, &CDlgSearchResultsAction::OnBookmark);
    // The three colour buttons share one handler and differ only in the colour their lambda
    // passes.
    connect(ui_->yellowButton, &QToolButton::clicked, this, [this] { OnHighlight(kYellowHighlight); });
    connect(ui_->redButton, &QToolButton::clicked, this, [this] { OnHighlight(kRedHighlight); });
    connect(ui_->greenButton, &QToolButton::clicked, this, [this] { OnHighlight(kGreenHighlight); });
}

void CDlgSearchResultsAction::SetUpList() {
    // The records are collected here, once, when the dialog is built. The dialog is the model's
    // parent and so deletes it.
    model_ = new CResultsModel(CollectRecords(settings_), this);
    QTableView& list = *ui_->resultsList;
    // The model goes in before the columns are set up: a header has no sections to size until its
    // view has a model.
    list.setModel(model_);
    // Rows of one height let the view place any row without measuring the
    // others, which keeps long lists as quick as short ones.
    QHeaderView& rows = *list.verticalHeader();
    rows.setSectionResizeMode(QHeaderView::Fixed);
    rows.setDefaultSectionSize(fontMetrics().height() + 6);
    // The page and file columns are measured in scroll bar widths, as wide
    // as their contents usually need; the text takes what is left.
    const int unit = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 4;
    QHeaderView& columns = *list.horizontalHeader();
    // A stretched column takes the spare width and cannot be dragged by the user; the two
    // interactive ones can.
    columns.setSectionResizeMode(CResultsModel::TextColumn, QHeaderView::Stretch);
    columns.setSectionResizeMode(CResultsModel::PageColumn, QHeaderView::Interactive);
    columns.setSectionResizeMode(CResultsModel::FileColumn, QHeaderView::Interactive);
    // With a scroll bar 16 pixels wide the unit is 20, which makes the page column 40 and the file
    // column 160.
    columns.resizeSection(CResultsModel::PageColumn, 2 * unit);
    columns.resizeSection(CResultsModel::FileColumn, 8 * unit);
    connect(&list, &QTableView::clicked, this, &CDlgSearchResultsAction::OnRowClicked);
}

void CDlgSearchResultsAction::SetUpLinks() {
    const struct {
        CHyperLink* link;
        // Refers to the dialog's own path members, so the table copies no strings; it is used only
        // within this method.
        const std::string& target;
        void (CDlgSearchResultsAction::*onClick)();
    } links[] = {
        {ui_->reportLink, reportPath_, &CDlgSearchResultsAction::OnReportLink},
        {ui_->exportLink, csvPath_, &CDlgSearchResultsAction::OnExportLink},
    };
    for (const auto& entry : links) {
        // The dialog decides what a click does: the links name files, not help topics.
        entry.link->SetHelpTopic(false);
        // Without a path the link keeps the text it has from the form, and a click on it leads to
        // saving instead of opening.
        if (!entry.target.empty()) {
            entry.link->SetLinkText(FromUtf8(entry.target));
            entry.link->SetToolTipText(FromUtf8(entry.target));
        }
        connect(entry.link, &CHyperLink::Clicked, this, entry.onClick);
    }
}

void CDlgSearchResultsAction::RestorePlacement() {
    const QByteArray placement = CProfile().GetBytes(kPlacementSection, kPlacementKey);
    if (!placement.isEmpty()) {
        restoreGeometry(placement);
    }
}

// The pointer leads into the model, so it must not be kept beyond the model's life. The view's row
// number serves directly as the record's index because no sorting or filtering model stands
// between them; adding one would require mapping the row first.
const CFindTextEntryW* CDlgSearchResultsAction::SelectedRecord() const {
    const QModelIndexList selected = ui_->resultsList->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return nullptr;
    }
    return &model_->Record(selected.constFirst().row());
}

// Gives the view in which the match was shown, or null when no row is selected or the result could
// not be shown. Callers use null as the sign to do nothing further.
sdk::DocView CDlgSearchResultsAction::ShowSelected() {
    const CFindTextEntryW* record = SelectedRecord();
    if (record == nullptr) {
        return nullptr;
    }
    // The display options are turned into parameters at each call, so a change made in the
    // settings dialog takes effect with the next match shown.
    const CShowParameters show = ShowParametersFor(display_);
    return ShowResult(record->file, record->page, show.magnification, record->rect, show.pageMode,
                      show.zoomType);
}

void CDlgSearchResultsAction::BringDocumentWindowToFront() {
    // The documents show in the host's window, the dialog's parent; the
    // dialog stays above it.
    if (QWidget* host = parentWidget()) {
        host->raise();
        host->activateWindow();
    }
}

void CDlgSearchResultsAction::OnRowClicked() {
    // The host's window comes forward only if there is something to see in it.
    if (ShowSelected() != nullptr) {
        BringDocumentWindowToFront();
    }
}

void CDlgSearchResultsAction::OnHighlight(std::uint32_t colour) {
    // A file gone since the run gives no view: nothing else is highlighted instead.
    const sdk::DocView view = ShowSelected();
    if (view == nullptr) {
        return;
    }
    // Takes a view and a colour but no record, so ShowSelected has to run first to bring the
    // selected match up in that view.
    HighlightSelection(view, colour);
    BringDocumentWindowToFront();
}

// Works from the record without showing the match first, and leaves the window order alone; with
// no row selected it does nothing.
void CDlgSearchResultsAction::OnBookmark() {
    if (const CFindTextEntryW* record = SelectedRecord()) {
        (void)BookmarkResult(*record);
    }
}

// The path given at construction decides: an empty one means no report was written, so the click
// offers to save one; otherwise the file opens in the desktop's own program.
void CDlgSearchResultsAction::OnReportLink() {
    if (reportPath_.empty()) {
        OnSaveReport();
    } else {
        OpenInDesktop(reportPath_);
    }
}

// Follows the same rule as the report link, with the CSV path and the export.
void CDlgSearchResultsAction::OnExportLink() {
    if (csvPath_.empty()) {
        OnExport();
    } else {
        OpenInDesktop(csvPath_);
    }
}

void CDlgSearchResultsAction::OnSaveReport() {
    (void)SaveSearchReport(settings_, this, files_);
}

void CDlgSearchResultsAction::OnExport() {
    ExportSearchResults(settings_, this, files_);
}

void CDlgSearchResultsAction::OnCopyFiles() {
    CopyMatchingFiles(settings_);
}

void CDlgSearchResultsAction::OnViewSettings() {
    CDisplaySettings dialog(display_, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The new options are taken over before they are written, so they hold for this window even if
    // the profile cannot be written.
    display_ = dialog.Options();
    (void)WriteDisplayOptions(display_);
}

}  // namespace lintel
