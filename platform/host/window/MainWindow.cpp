/*
 * Ties together the open documents, the tabs that draw them and the controls that describe the tab
 * in front. A file or view reaches the screen through AddPane, and a change of tab runs
 * OnTabChanged, which activates that view and refills the boxes, the bookmarks check and the
 * title. Commands look up ActivePane when they are triggered, while panes report page and zoom
 * changes back by signals. A pane draws from both its view and the shared page cache, so it has to
 * be destroyed before either of them.
 */
#include "platform/host/window/MainWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>

#include <cmath>
#include <filesystem>

#include "platform/host/base/Failure.h"
#include "platform/host/batch/SequenceLibrary.h"
#include "platform/host/plugins/Menus.h"
#include "platform/host/window/ApplicationProfile.h"
#include "platform/sdk/HostError.h"

namespace host::window {
namespace {

const QString kFitPage = QObject::tr("Fit Page");
const QString kFitWidth = QObject::tr("Fit Width");
constexpr int kZoomPercents[] = {25, 50, 75, 100, 125, 150, 200, 300, 400, 800};

// Only the text is rounded: a zoom of 0.333 gives 33.3 and shows as 33%.
QString PercentText(double zoom) {
    return QString::number(std::lround(zoom * 100)) + "%";
}

}  // namespace

// The order of the calls matters: RebuildMenus hands over the lists that MakeActions fills, and
// OnTabChanged uses actions and boxes that are null until MakeActions and MakeToolBar have run.
// The callback given to menus_ captures a window still being built, but runs only once a menu item
// is chosen.
MainWindow::MainWindow(OpenDocuments& documents, QWidget* parent)
    : QMainWindow(parent),
      documents_(documents),
      profile_(OpenProfile(kHostProfile)),
      alerts_(*this),
      menus_(Menubar(), [this] { ShowModelChanges(); }),
      tabs_(new QTabWidget(this)) {
    setObjectName("mainWindow");
    setWindowTitle(tr("Lintel"));
    tabs_->setObjectName("documents");
    tabs_->setTabsClosable(true);
    tabs_->setDocumentMode(true);
    tabs_->setMovable(true);
    setCentralWidget(tabs_);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::OnTabChanged);
    connect(tabs_, &QTabWidget::tabCloseRequested, this, &MainWindow::CloseTab);
    MakeActions();
    MakeToolBar();
    RebuildMenus();
    statusBar();
    if (!restoreGeometry(profile_->value("MainWindow/Geometry").toByteArray())) {
        resize(1100, 850);
    }
    OnTabChanged(-1);
}

MainWindow::~MainWindow() {
    // The panes draw from the page cache, which goes with the window's members.
    while (tabs_->count() > 0) {
        // removeTab takes the page out without deleting it, so the unique_ptr does that at the end
        // of each pass. Left to Qt, the panes would go with the window's children, after its
        // members.
        const std::unique_ptr<QWidget> pane(tabs_->widget(0));
        tabs_->removeTab(0);
    }
}

// The actions made here are children of the window, which keeps them alive when
// MenuBarBuilder::Fill empties a menu. Adding them to the window as well keeps their shortcuts
// independent of the menus' contents.
void MainWindow::MakeActions() {
    auto* open = new QAction(tr("&Open..."), this);
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &MainWindow::ChooseAndOpen);
    recentMenu_ = new QMenu(tr("Open &Recent"), this);
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
    saveAction_ = new QAction(tr("&Save"), this);
    saveAction_->setShortcut(QKeySequence::Save);
    connect(saveAction_, &QAction::triggered, this, &MainWindow::Save);
    saveAsAction_ = new QAction(tr("Save &As..."), this);
    saveAsAction_->setShortcut(QKeySequence::SaveAs);
    connect(saveAsAction_, &QAction::triggered, this, &MainWindow::SaveAs);
    auto* close = new QAction(tr("&Close"), this);
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, [this] { CloseTab(tabs_->currentIndex()); });
    auto* sequences = new QAction(tr("Edit Sequences..."), this);
    sequences->setObjectName("editSequences");
    connect(sequences, &QAction::triggered, this, &MainWindow::EditSequences);
    auto* quit = new QAction(tr("&Quit"), this);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    fileActions_ = {open, recentMenu_->menuAction(), saveAction_, saveAsAction_, close, sequences, quit};

    auto* copy = new QAction(tr("&Copy"), this);
    copy->setObjectName("copy");
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, [this] {
        if (DocumentPane* pane = ActivePane()) {
            pane->CopySelection();
        }
    });
    editActions_ = {copy};

    // Builds a command that finds its pane when triggered, not when made, and does nothing without
    // a tab. apply is copied into the connection because it has to outlive this call.
    const auto zoomAction = [this](const QString& title, const QKeySequence& key, auto apply) {
        auto* action = new QAction(title, this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, apply] {
            if (DocumentPane* pane = ActivePane()) {
                apply(*pane);
            }
        });
        return action;
    };
    bookmarksAction_ = new QAction(tr("&Bookmarks"), this);
    bookmarksAction_->setCheckable(true);
    bookmarksAction_->setShortcut(Qt::Key_F4);
    connect(bookmarksAction_, &QAction::toggled, this, [this](bool on) {
        if (DocumentPane* pane = ActivePane()) {
            pane->SetPageMode(on ? PageMode::WithBookmarks : PageMode::DocumentOnly);
        }
    });
    viewActions_ = {
        zoomAction(tr("Zoom &In"), QKeySequence::ZoomIn, [](DocumentPane& pane) { pane.ZoomBy(1); }),
        zoomAction(tr("Zoom &Out"), QKeySequence::ZoomOut, [](DocumentPane& pane) { pane.ZoomBy(-1); }),
        zoomAction(tr("&Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0),
                   [](DocumentPane& pane) { pane.SetZoom(ZoomType::Keep, 1); }),
        zoomAction(tr("Fit &Page"), QKeySequence(Qt::CTRL | Qt::Key_1),
                   [](DocumentPane& pane) { pane.SetZoom(ZoomType::FitPage, 0); }),
        zoomAction(tr("Fit &Width"), QKeySequence(Qt::CTRL | Qt::Key_2),
                   [](DocumentPane& pane) { pane.SetZoom(ZoomType::FitWidth, 0); }),
        bookmarksAction_,
    };
    addActions(fileActions_);
    addActions(editActions_);
    addActions(viewActions_);
}

void MainWindow::MakeToolBar() {
    QToolBar* bar = addToolBar(tr("Navigation"));
    bar->setObjectName("navigation");
    bar->setMovable(false);
    bar->addWidget(new QLabel(tr("Page "), bar));
    pageBox_ = new QLineEdit(bar);
    pageBox_->setObjectName("pageBox");
    pageBox_->setToolTip(tr("A page number or a page label, such as iv"));
    pageBox_->setMaximumWidth(90);
    bar->addWidget(pageBox_);
    pageCount_ = new QLabel(bar);
    bar->addWidget(pageCount_);
    // After a name that matches no page, ShowPageOf replaces the rejected text with the label of
    // the page still shown.
    connect(pageBox_, &QLineEdit::returnPressed, this, [this] {
        DocumentPane* pane = ActivePane();
        if (pane != nullptr && !pane->GoToPageNamed(pageBox_->text())) {
            statusBar()->showMessage(tr("No page is called %1").arg(pageBox_->text()), 5000);
            ShowPageOf(pane);
        }
    });
    bar->addSeparator();
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName("zoomBox");
    zoomBox_->setEditable(true);
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    zoomBox_->addItems({kFitPage, kFitWidth});
    for (const int percent : kZoomPercents) {
        zoomBox_->addItem(QString::number(percent) + "%");
    }
    zoomBox_->setMinimumContentsLength(9);
    bar->addWidget(zoomBox_);
    // A zoom picked from the list; one typed is applied on Return, which
    // an editable box that inserts nothing does not report as activated.
    connect(zoomBox_, &QComboBox::textActivated, this, &MainWindow::ApplyZoomText);
    connect(zoomBox_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ApplyZoomText(zoomBox_->lineEdit()->text()); });
}

// The names are keys to the model's top-level menus; a list whose name matches none is not drawn.
// The lists go in before Populate, which fills each menu at once.
void MainWindow::RebuildMenus() {
    menus_.AddHostActions("File", fileActions_);
    menus_.AddHostActions("Edit", editActions_);
    menus_.AddHostActions("View", viewActions_);
    menus_.Populate(*menuBar());
}

// The two failures need different handling: a failed Open has given no view, while a failed
// AddPane must close the document again, or it would stay open without a tab. The recent list
// changes only when a new tab was made.
bool MainWindow::OpenFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    DocumentView* view = nullptr;
    try {
        view = &documents_.Open(absolute.toStdString());
    } catch (const sdk::HostError& error) {
        Warn(tr("%1 cannot be opened: %2").arg(absolute, QString::fromUtf8(error.what())));
        return false;
    }
    if (DocumentPane* shown = PaneOf(*view)) {
        tabs_->setCurrentWidget(shown);
        return true;
    }
    try {
        AddPane(*view);
    } catch (const sdk::HostError& error) {
        documents_.Close(*view);
        Warn(tr("%1 cannot be shown: %2").arg(absolute, QString::fromUtf8(error.what())));
        return false;
    }
    RememberRecent(absolute);
    return true;
}

// Views are matched by address, not by path. The cast relies on AddPane being the one place in the
// window that adds tabs; a page of another type would break it here and in ActivePane.
DocumentPane* MainWindow::PaneOf(const DocumentView& view) const {
    for (int index = 0; index < tabs_->count(); ++index) {
        auto* pane = static_cast<DocumentPane*>(tabs_->widget(index));
        if (&pane->view() == &view) {
            return pane;
        }
    }
    return nullptr;
}

DocumentPane& MainWindow::AddPane(DocumentView& view) {
    // Construction may raise, so it comes before the tabs are touched. The unique_ptr owns the
    // pane until addTab takes it over.
    auto pane = std::make_unique<DocumentPane>(view, cache_);
    DocumentPane* shown = pane.get();
    // A pane in a background tab may signal too, so the check keeps it from overwriting the boxes
    // of the tab in front.
    connect(shown, &DocumentPane::CurrentPageChanged, this, [this, shown] {
        if (shown == ActivePane()) {
            ShowPageOf(shown);
        }
    });
    connect(shown, &DocumentPane::ZoomChanged, this, [this, shown] {
        if (shown == ActivePane()) {
            ShowZoomOf(shown);
        }
    });
    connect(shown, &DocumentPane::Problem, this,
            [this](const QString& reason) { statusBar()->showMessage(reason, 8000); });
    const QString path = QString::fromStdString(view.path());
    const int index = tabs_->addTab(pane.release(), QFileInfo(path).fileName());
    tabs_->setTabToolTip(index, path);
    tabs_->setCurrentIndex(index);
    return *shown;
}

DocumentPane* MainWindow::ActivePane() const {
    return static_cast<DocumentPane*>(tabs_->currentWidget());
}

// The model's active document has to be read before the final OnTabChanged, which activates the
// view of the tab shown and would replace a plug-in's choice.
void MainWindow::ShowModelChanges() {
    for (int index = 0; index < tabs_->count(); ++index) {
        static_cast<DocumentPane*>(tabs_->widget(index))->SyncFromModel();
    }
    // A plug-in may have opened or brought up another document.
    if (DocumentView* active = documents_.active()) {
        if (DocumentPane* pane = PaneOf(*active)) {
            tabs_->setCurrentWidget(pane);
        } else {
            ShowView(*active);
        }
    }
    // Needed even when the right tab was already in front: setCurrentWidget signals nothing then,
    // though the page, zoom or mode may have changed.
    OnTabChanged(tabs_->currentIndex());
}

// Unlike OpenFile, it leaves the document open when no pane can be made, and says so in the status
// bar without a box to answer.
void MainWindow::ShowView(DocumentView& view) {
    DocumentPane* pane = PaneOf(view);
    if (pane == nullptr) {
        try {
            pane = &AddPane(view);
        } catch (const sdk::HostError& error) {
            statusBar()->showMessage(
                tr("%1 cannot be shown: %2")
                    .arg(QString::fromStdString(view.path()), QString::fromUtf8(error.what())),
                8000);
            return;
        }
        RememberRecent(QString::fromStdString(view.path()));
    } else {
        pane->SyncFromModel();
    }
    tabs_->setCurrentWidget(pane);
    OnTabChanged(tabs_->currentIndex());
}

// Pages count from 0 in the view and from 1 on screen: page 4 of 12 reads (5 of 12), whatever
// label the box shows.
void MainWindow::ShowPageOf(DocumentPane* pane) {
    const int page = pane->view().currentPage();
    pageBox_->setText(pane->PageLabel(page));
    pageCount_->setText(tr(" (%1 of %2) ").arg(page + 1).arg(pane->view().pageCount()));
}

void MainWindow::ShowZoomOf(DocumentPane* pane) {
    switch (pane->view().zoomType()) {
        case ZoomType::FitPage:
            zoomBox_->setEditText(kFitPage);
            break;
        case ZoomType::FitWidth:
            zoomBox_->setEditText(kFitWidth);
            break;
        case ZoomType::Keep:
            zoomBox_->setEditText(PercentText(pane->view().zoom()));
            break;
    }
}

// Ignores the index and asks ActivePane, so it also serves as a plain refresh and accepts -1.
// Without a tab it returns before anything that needs a view.
void MainWindow::OnTabChanged(int) {
    DocumentPane* pane = ActivePane();
    const bool open = pane != nullptr;
    for (QWidget* widget : std::initializer_list<QWidget*>{pageBox_, zoomBox_}) {
        widget->setEnabled(open);
    }
    saveAction_->setEnabled(open);
    saveAsAction_->setEnabled(open);
    if (!open) {
        pageBox_->clear();
        pageCount_->clear();
        setWindowTitle(tr("Lintel"));
        return;
    }
    documents_.Activate(pane->view());
    ShowPageOf(pane);
    ShowZoomOf(pane);
    // Holds until the method returns. Without it setChecked could raise toggled, whose handler
    // would call SetPageMode on a pane whose mode is only being shown.
    const QSignalBlocker quiet(bookmarksAction_);
    bookmarksAction_->setChecked(pane->view().pageMode() == PageMode::WithBookmarks);
    setWindowTitle(tr("%1 - Lintel").arg(QFileInfo(QString::fromStdString(pane->view().path())).fileName()));
}

// Ends by writing the view's own zoom back, so rejected text does not stay in the box.
void MainWindow::ApplyZoomText(const QString& text) {
    DocumentPane* pane = ActivePane();
    if (pane == nullptr) {
        return;
    }
    if (text == kFitPage) {
        pane->SetZoom(ZoomType::FitPage, 0);
    } else if (text == kFitWidth) {
        pane->SetZoom(ZoomType::FitWidth, 0);
    } else {
        // "12.5 %" captures 12.5 and sets the factor 0.125; "5%" captures 5, which is below the
        // limit; "abc" does not match, counts as 0 and fails the same range test.
        static const QRegularExpression percent(R"(^\s*(\d+(?:\.\d+)?)\s*%?\s*$)");
        const QRegularExpressionMatch match = percent.match(text);
        const double value = match.hasMatch() ? match.captured(1).toDouble() : 0;
        if (value >= 10 && value <= 3200) {
            pane->SetZoom(ZoomType::Keep, value / 100);
        } else {
            statusBar()->showMessage(tr("A zoom is from 10% to 3200%, Fit Page or Fit Width"), 5000);
        }
    }
    ShowZoomOf(pane);
}

// The Close command passes -1 when there is no tab; the widget is then null and the call counts as
// closed.
bool MainWindow::CloseTab(int index) {
    auto* pane = static_cast<DocumentPane*>(tabs_->widget(index));
    if (pane == nullptr) {
        return true;
    }
    if (pane->view().dirty()) {
        // Save works on ActivePane, so this tab has to be in front before the question is
        // answered.
        tabs_->setCurrentIndex(index);
        const auto answer = QMessageBox::question(
            this, tr("Lintel"),
            tr("%1 has changes that are not saved. Save them?").arg(tabs_->tabText(index)),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (answer == QMessageBox::Cancel) {
            return false;
        }
        if (answer == QMessageBox::Save) {
            Save();
            // Save returns nothing and reports errors itself, so a view that is still dirty is the
            // sign of failure, and its tab stays open.
            if (pane->view().dirty()) {
                return false;
            }
        }
    }
    DocumentView& view = pane->view();
    std::unique_ptr<DocumentPane> closed(pane);
    // When the tab in front goes, removeTab signals the change, so OnTabChanged activates a
    // remaining view before this one is closed.
    tabs_->removeTab(index);
    // The key is the strip's address, so it is taken while the strip still exists. A later strip
    // may get the same address and must not meet this one's pages.
    cache_.Forget(reinterpret_cast<std::uintptr_t>(&pane->strip()));
    // The pane draws the view, so it goes first.
    closed.reset();
    documents_.Close(view);
    return true;
}

// A cancelled dialog gives an empty list and changes nothing. One file that fails does not stop
// the rest.
void MainWindow::ChooseAndOpen() {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, tr("Open"), profile_->value("Files/LastFolder").toString(),
                                      tr("PDF files (*.pdf *.PDF);;All files (*)"));
    for (const QString& file : files) {
        profile_->setValue("Files/LastFolder", QFileInfo(file).absolutePath());
        OpenFile(file);
    }
}

void MainWindow::Save() {
    DocumentPane* pane = ActivePane();
    if (pane == nullptr) {
        return;
    }
    try {
        pane->view().Save();
        statusBar()->showMessage(tr("Saved %1").arg(QString::fromStdString(pane->view().path())), 5000);
    } catch (const sdk::HostError& error) {
        Warn(tr("%1 cannot be saved; the file is as it was: %2")
                 .arg(QString::fromStdString(pane->view().path()), QString::fromUtf8(error.what())));
    }
}

void MainWindow::SaveAs() {
    DocumentPane* pane = ActivePane();
    if (pane == nullptr) {
        return;
    }
    const QString target = QFileDialog::getSaveFileName(
        this, tr("Save As"), QString::fromStdString(pane->view().path()), tr("PDF files (*.pdf)"));
    if (target.isEmpty()) {
        return;
    }
    try {
        pane->view().SaveAs(target.toStdString());
        statusBar()->showMessage(tr("Saved a copy as %1").arg(target), 5000);
        RememberRecent(target);
    } catch (const sdk::HostError& error) {
        Warn(tr("%1 cannot be written: %2").arg(target, QString::fromUtf8(error.what())));
    }
}

// The editor is made on first use and then kept. When the folder cannot be had the pointer stays
// null, so the next call tries again.
void MainWindow::EditSequences() {
    if (sequenceEditor_ == nullptr) {
        std::filesystem::path folder;
        try {
            folder = SequenceLibrary::UserFolder();
        } catch (const Failure& failure) {
            Warn(tr("Sequences cannot be edited: %1").arg(QString::fromUtf8(failure.what())));
            return;
        }
        sequenceEditor_ = std::make_unique<SequenceEditor>(std::move(folder), this);
    } else if (!sequenceEditor_->isVisible()) {
        // Shown again, it lists what the folder holds now; one still up keeps its edit.
        sequenceEditor_->ShowList();
    }
    sequenceEditor_->show();
    sequenceEditor_->raise();
    sequenceEditor_->activateWindow();
}

QStringList MainWindow::RecentFiles() const {
    return profile_->value("Files/Recent").toStringList();
}

// Removing the path before putting it in front keeps entries unique. With ten entries, a new path
// pushes out the last, while one already listed just moves to the front.
void MainWindow::RememberRecent(const QString& path) {
    QStringList recent = RecentFiles();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentFileCount) {
        recent.removeLast();
    }
    profile_->setValue("Files/Recent", recent);
}

void MainWindow::FillRecentMenu() {
    recentMenu_->clear();
    for (const QString& path : RecentFiles()) {
        QAction* action = recentMenu_->addAction(path);
        connect(action, &QAction::triggered, this, [this, path] { OpenFile(path); });
    }
    recentMenu_->setEnabled(true);
    if (recentMenu_->isEmpty()) {
        recentMenu_->addAction(tr("(none)"))->setEnabled(false);
    }
}

void MainWindow::Warn(const QString& text) {
    QMessageBox::warning(this, tr("Lintel"), text);
}

// Asks about unsaved tabs from the last to the first. A Cancel or a failed save keeps the window
// up, without the tabs closed so far; the geometry is stored only once no tab is left.
void MainWindow::closeEvent(QCloseEvent* event) {
    while (tabs_->count() > 0) {
        if (!CloseTab(tabs_->count() - 1)) {
            event->ignore();
            return;
        }
    }
    profile_->setValue("MainWindow/Geometry", saveGeometry());
    profile_->sync();
    event->accept();
}

}  // namespace host::window
