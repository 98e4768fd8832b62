// "Select Output Format": how the results list is exported, as a
// spreadsheet or as a plain text list of the found texts, and whether the
// file is opened once saved.
//
// Control ids of the original template and the widgets that play them:
//   2039 spreadsheetRadio   2040 plainTextRadio   2041 openAfterCheck
//   1/2  buttonBox
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DlgSelectOutputFormat;
}

namespace lintel {

enum class COutputFormat { Spreadsheet, PlainText };

class CDlgSelectOutputFormat : public QDialog {
    Q_OBJECT

public:
    // openAfterSaving: the module-wide flag, which the caller sets back
    // from OpenAfterSaving() after OK.
    CDlgSelectOutputFormat(bool openAfterSaving, QWidget* parent);
    ~CDlgSelectOutputFormat() override;

    COutputFormat Format() const { return format_; }
    bool OpenAfterSaving() const { return openAfterSaving_; }

    void accept() override;

private:
    std::unique_ptr<Ui::DlgSelectOutputFormat> ui_;
    COutputFormat format_ = COutputFormat::Spreadsheet;
    bool openAfterSaving_;
};

}  // namespace lintel
