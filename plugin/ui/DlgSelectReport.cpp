#include "plugin/ui/DlgSelectReport.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "ui_DlgSelectReport.h"

namespace lintel {
namespace {

QString ChooseReportFile(QWidget* parent, const QString& proposed) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.setNameFilter(QStringLiteral("Search Report (*.htm)"));
    // Qt asks before a file is overwritten unless told not to.
    dialog.selectFile(proposed);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
}

}  // namespace

CDlgSelectReport::CDlgSelectReport(const std::string& path, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::DlgSelectReport>()),
      path_(path),
      choosePath_(&ChooseReportFile) {
    ui_->setupUi(this);
    connect(ui_->browseButton, &QPushButton::clicked, this, &CDlgSelectReport::OnBrowse);
    ShowPath();
}

CDlgSelectReport::~CDlgSelectReport() = default;

void CDlgSelectReport::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ShowPath();
}

void CDlgSelectReport::OnBrowse() {
    const QString chosen = choosePath_(this, QString::fromStdString(path_));
    if (!chosen.isEmpty()) {
        path_ = chosen.toStdString();
        ShowPath();
    }
}

// A path longer than the label loses its middle, so that both the folder's
// start and the file's name stay in sight; the whole path is the tooltip.
void CDlgSelectReport::ShowPath() {
    const QString path = QString::fromStdString(path_);
    QLabel& label = *ui_->pathLabel;
    label.setToolTip(path);
    label.setText(label.fontMetrics().elidedText(path, Qt::ElideMiddle, std::max(label.width(), 1)));
}

}  // namespace lintel
