/*
 * Keeps the ordered list of input paths for a run and shows it through a list model. The handlers
 * for adding files, adding a folder and removing rows change paths_ first and then call Refresh,
 * which hands the paths to the model, restores a selection and updates the counter and the
 * buttons. paths_ is the list that counts: Paths() reads it, not the model. Both adding handlers
 * skip paths already listed and store the chosen folder in the profile, where the next choice
 * starts.
 */
#include "plugin/ui/DlgAddFiles.h"

#include <QAbstractListModel>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSet>

#include <algorithm>
#include <optional>

#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"
#include "plugin/ui/Profile.h"
#include "plugin/ui/Resources.h"
#include "ui_DlgAddFiles.h"

namespace lintel {

// The paths as rows of the list, all with the one input icon. A model
// rather than an item per row: thousands of files come in one choice, and
// every change shows the whole list again.
class CPathListModel final : public QAbstractListModel {
public:
    explicit CPathListModel(QObject* parent)
        : QAbstractListModel(parent), icon_(QStringLiteral(":/lintel/icons/input-file.svg")) {}

    // The reset makes the view drop its selection and current row, so the selection must be read
    // before this call, as Refresh does.
    void Show(const QStringList& paths) {
        beginResetModel();
        paths_ = paths;
        endResetModel();
    }

    // The list is flat: only the invisible root has rows, so a valid parent reports none.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(paths_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= paths_.size()) {
            return {};
        }
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            return paths_[index.row()];
        }
        if (role == Qt::DecorationRole) {
            return icon_;
        }
        return {};
    }

private:
    QStringList paths_;
    QIcon icon_;
};

namespace {

QStringList ChoosePdfFiles(QWidget* parent, const QString& startFolder) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setNameFilters({QStringLiteral("PDF Documents (*.pdf)"), QStringLiteral("All Files (*)")});
    dialog.setDirectory(startFolder);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

// The folder of a file's path, with its closing separator.
QString FolderOf(const QString& path) {
    // For "/in/a.pdf" the last separator is at index 3, so the first 4 characters, "/in/", are
    // returned; without a separator, -1 + 1 = 0 characters are.
    return path.left(path.lastIndexOf('/') + 1);
}

}  // namespace

CDlgAddFiles::CDlgAddFiles(QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::DlgAddFiles>()),
      model_(new CPathListModel(this)),
      chooseFiles_(&ChoosePdfFiles) {
    RegisterResources();
    ui_->setupUi(this);
    ui_->pathList->setModel(model_);
    for (CIconButton* button : {ui_->addFilesButton, ui_->addFolderButton, ui_->removeButton}) {
        button->SetFaceName(QStringLiteral("Tahoma"));
    }
    connect(ui_->addFilesButton, &QPushButton::clicked, this, &CDlgAddFiles::OnAddFiles);
    connect(ui_->addFolderButton, &QPushButton::clicked, this, &CDlgAddFiles::OnAddFolder);
    connect(ui_->removeButton, &QPushButton::clicked, this, &CDlgAddFiles::OnRemove);
    // setModel gives the view its selection model, so this connection has to follow it to hear of
    // this list's selections.
    connect(ui_->pathList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgAddFiles::EnableButtons);
    // With no paths yet this shows a count of 0 and disables OK and the remove button.
    Refresh();
}

CDlgAddFiles::~CDlgAddFiles() = default;

std::vector<std::string> CDlgAddFiles::Paths() const {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(paths_.size()));
    for (const QString& path : paths_) {
        paths.push_back(path.toStdString());
    }
    return paths;
}

void CDlgAddFiles::OnAddFiles() {
    CProfile profile;
    const QStringList chosen =
        chooseFiles_(this, profile.GetString(kProfileSection, kFileFolderKey, QString()));
    if (chosen.isEmpty()) {
        return;
    }
    // The first path alone decides the folder to remember; a cancelled choice has returned above
    // and leaves the stored one as it was.
    profile.WriteString(kProfileSection, kFileFolderKey, FolderOf(chosen.front()));
    // Paths are compared as the file system does: names differing only in
    // letter case are different files.
    QSet<QString> listed(paths_.cbegin(), paths_.cend());
    for (const QString& path : chosen) {
        // Each path added joins the set as well, so one that comes twice in the same choice is
        // still listed once.
        if (!listed.contains(path)) {
            listed.insert(path);
            paths_.push_back(path);
        }
    }
    Refresh();
}

void CDlgAddFiles::OnAddFolder() {
    CProfile profile;
    const std::string start = profile.GetString(kProfileSection, kFolderKey, QString()).toStdString();
    const std::optional<std::string> chosen =
        HostTry([&] { return HostChooseFolder("Select Input Folder", start); }).value_or(std::nullopt);
    // A cancelled choice and a host call that gave no result both arrive here as no value, and
    // both leave the list and the profile unchanged.
    if (!chosen.has_value()) {
        return;
    }
    const QString folder = QString::fromStdString(*chosen);
    profile.WriteString(kProfileSection, kFolderKey, folder);
    if (!paths_.contains(folder)) {
        paths_.push_back(folder);
    }
    Refresh();
}

void CDlgAddFiles::OnRemove() {
    // The selected rows are marked first and the others copied afterwards, because erasing while
    // walking the ranges would shift the rows that later ranges refer to. With rows 1 and 2 of
    // four selected, rows 0 and 3 are kept in their order.
    std::vector<bool> removed(static_cast<std::size_t>(paths_.size()), false);
    for (const QItemSelectionRange& range : ui_->pathList->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom() && row < paths_.size(); ++row) {
            removed[static_cast<std::size_t>(row)] = true;
        }
    }
    QStringList kept;
    kept.reserve(paths_.size());
    for (qsizetype row = 0; row < paths_.size(); ++row) {
        if (!removed[static_cast<std::size_t>(row)]) {
            kept.push_back(paths_[row]);
        }
    }
    paths_ = std::move(kept);
    Refresh();
}

void CDlgAddFiles::Refresh() {
    QItemSelectionModel& selection = *ui_->pathList->selectionModel();
    // The first selected row of the list as it was shown before the change.
    int first = -1;
    for (const QItemSelectionRange& range : selection.selection()) {
        first = first < 0 ? range.top() : std::min(first, range.top());
    }
    model_->Show(paths_);
    ui_->pathList->setFocus();

    // Rows above the first selected one are never removed, so count is at least first and one step
    // up is enough. Removing rows 3 and 4 of five leaves count 3 and first 3, so row 2 is
    // selected; removing the only row gives 0 - 1 = -1 and selects nothing.
    const int count = static_cast<int>(paths_.size());
    // The row that was first stays selected; when it is gone, the one above
    // it. Without an earlier selection, every row is.
    const int row = first < count ? first : first - 1;
    if (row >= 0) {
        const QModelIndex index = model_->index(row);
        selection.select(index, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the keyboard position without touching the selection just made.
        selection.setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        ui_->pathList->scrollTo(index);
    } else if (count > 0) {
        selection.select(QItemSelection(model_->index(0), model_->index(count - 1)),
                         QItemSelectionModel::ClearAndSelect);
    }
    ui_->counterLabel->setText(QStringLiteral("%1 file(s) have been selected for processing.").arg(count));
    // Called directly because a model reset clears the selection without emitting
    // selectionChanged; after the last path is removed no signal would disable the buttons.
    EnableButtons();
}

void CDlgAddFiles::EnableButtons() {
    ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!paths_.isEmpty());
    ui_->removeButton->setEnabled(ui_->pathList->selectionModel()->hasSelection());
}

}  // namespace lintel
