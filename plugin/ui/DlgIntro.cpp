#include "plugin/ui/DlgIntro.h"

#include <QPushButton>

#include "plugin/ui/HelpTopics.h"
#include "ui_DlgIntro.h"

namespace lintel {

CDlgIntro::CDlgIntro(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::DlgIntro>()) {
    ui_->setupUi(this);
    ui_->doNotShowCheck->setChecked(doNotShow_);
    connect(ui_->startButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->helpButton, &QPushButton::clicked, this, [] { OpenHelpTopic("SearchFiles.htm"); });
    connect(ui_->userGuideButton, &QPushButton::clicked, this, [this] { done(kOpenUserGuide); });
}

CDlgIntro::~CDlgIntro() = default;

// Every ending takes the check box: the caller reads it whichever button
// closed the dialog.
void CDlgIntro::done(int result) {
    doNotShow_ = ui_->doNotShowCheck->isChecked();
    QDialog::done(result);
}

}  // namespace lintel
