/*
 * Shows a script for editing and takes the edited text into code_ only on acceptance, so after a
 * cancel Code() still returns the text passed in.
 */
#include "plugin/ui/DlgJavaScriptCode.h"

#include <QString>

#include "ui_DlgJavaScriptCode.h"

namespace lintel {

CDlgJavaScriptCode::CDlgJavaScriptCode(const std::u16string& code, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgJavaScriptCode>()), code_(code) {
    ui_->setupUi(this);
    ui_->codeEdit->setPlainText(QString::fromStdU16String(code_));
    ui_->codeEdit->setFocus();
}

CDlgJavaScriptCode::~CDlgJavaScriptCode() = default;

void CDlgJavaScriptCode::accept() {
    code_ = ui_->codeEdit->toPlainText().toStdU16String();
    QDialog::accept();
}

}  // namespace lintel
