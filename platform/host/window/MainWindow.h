// The host's main window: the open documents in tabs, the menus of the
// host's menu model with the window's own commands in them, the page
// number and zoom boxes, and the host's alerts as message boxes. While it
// is up it is the viewer's window: views plug-ins open or change show in it.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>
#include <QTabWidget>

#include <memory>

#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/window/DocumentPane.h"
#include "platform/host/window/MenuBarBuilder.h"
#include "platform/host/window/MessageBoxAlerts.h"
#include "platform/host/window/PageCache.h"
#include "platform/host/window/SequenceEditor.h"
#include "platform/host/window/WindowServices.h"

namespace host::window {

class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    // Rendered pages kept for all tabs together.
    static constexpr std::size_t kPageCacheBytes = std::size_t{128} << 20;
    static constexpr int kRecentFileCount = 10;

    // documents outlives the window; the window shows their views.
    explicit MainWindow(OpenDocuments& documents, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Brings up the file's tab, opening it when it is not open yet; a file
    // that cannot be opened is said in a message box and gives false.
    bool OpenFile(const QString& path);
    // The pane of the tab shown, or null without one.
    DocumentPane* ActivePane() const;
    QTabWidget& tabs() const { return *tabs_; }
    QStringList RecentFiles() const;
    const PageCache& pageCache() const { return cache_; }

    // Draws every view as its model is now, after a plug-in's menu item; the
    // active view gets a tab when it has none.
    void ShowModelChanges();
    // Brings up the view's tab, made when it has none, drawn as its model
    // is now.
    void ShowView(DocumentView& view);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The tab showing view, or null.
    DocumentPane* PaneOf(const DocumentView& view) const;
    // A new tab for view, made the current one; raises sdk::HostError when
    // the document's pages cannot be read.
    DocumentPane& AddPane(DocumentView& view);
    void MakeActions();
    void MakeToolBar();
    void RebuildMenus();
    void RememberRecent(const QString& path);
    void FillRecentMenu();
    void ShowPageOf(DocumentPane* pane);
    void ShowZoomOf(DocumentPane* pane);
    void OnTabChanged(int index);
    // False when the user chose to keep the tab open.
    bool CloseTab(int index);
    void ChooseAndOpen();
    void Save();
    void SaveAs();
    // Brings up the sequence editor, made the first time.
    void EditSequences();
    void ApplyZoomText(const QString& text);
    void Warn(const QString& text);

    OpenDocuments& documents_;
    PageCache cache_{kPageCacheBytes};
    std::unique_ptr<QSettings> profile_;
    MessageBoxAlerts alerts_;
    MenuBarBuilder menus_;
    WindowServices services_{*this};
    ViewerWindowInstallation installation_{services_};
    QTabWidget* tabs_;
    QLineEdit* pageBox_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* bookmarksAction_ = nullptr;
    QList<QAction*> fileActions_;
    QList<QAction*> editActions_;
    QList<QAction*> viewActions_;
    std::unique_ptr<SequenceEditor> sequenceEditor_;
};

}  // namespace host::window
