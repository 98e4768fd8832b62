/*
 * Asks for a spreadsheet or plain text and whether to open the result; the answers reach the
 * members only on accept, so cancelling keeps the value passed to the constructor.
 */
#include "plugin/ui/DlgSelectOutputFormat.h"

#include <QFont>

#include "ui_DlgSelectOutputFormat.h"

namespace lintel {

CDlgSelectOutputFormat::CDlgSelectOutputFormat(bool openAfterSaving, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgSelectOutputFormat>()), openAfterSaving_(openAfterSaving) {
    ui_->setupUi(this);
    // The two choices stand out from their explanations.
    QFont choice = font();
    choice.setBold(true);
    choice.setPointSizeF(choice.pointSizeF() + 1.5);
    ui_->spreadsheetRadio->setFont(choice);
    ui_->plainTextRadio->setFont(choice);
    ui_->spreadsheetRadio->setChecked(true);
    ui_->openAfterCheck->setChecked(openAfterSaving_);
}

CDlgSelectOutputFormat::~CDlgSelectOutputFormat() = default;

void CDlgSelectOutputFormat::accept() {
    // Anything but a checked spreadsheet button counts as plain text.
    format_ = ui_->spreadsheetRadio->isChecked() ? COutputFormat::Spreadsheet : COutputFormat::PlainText;
    openAfterSaving_ = ui_->openAfterCheck->isChecked();
    // Comes last, so the answers are stored before exec() returns.
    QDialog::accept();
}

}  // namespace lintel
