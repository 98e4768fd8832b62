#include "plugin/ui/DlgAbout.h"

#include "ui_DlgAbout.h"

namespace lintel {

QString ModuleVersionText() {
    // The build date follows SOURCE_DATE_EPOCH when it is set, so that a
    // packaged build can be reproduced.
    return QStringLiteral("Version %1, Build date: %2, %3-bit")
        .arg(QString::fromLatin1(LINTEL_VERSION), QString::fromLatin1(__DATE__))
        .arg(sizeof(void*) * 8);
}

CDlgAbout::CDlgAbout(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::DlgAbout>()) {
    ui_->setupUi(this);
    ui_->versionLabel->setText(ModuleVersionText());
}

CDlgAbout::~CDlgAbout() = default;

}  // namespace lintel
