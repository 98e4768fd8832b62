// "Execute JavaScript": edits the text of a script. The caller takes the
// text back after the dialog was accepted.
//
// Control ids of the original template and the widgets that play them:
//   1083 codeEdit      1/2 buttonBox
#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class DlgJavaScriptCode;
}

namespace lintel {

class CDlgJavaScriptCode : public QDialog {
    Q_OBJECT

public:
    CDlgJavaScriptCode(const std::u16string& code, QWidget* parent);
    ~CDlgJavaScriptCode() override;

    const std::u16string& Code() const { return code_; }

    void accept() override;

private:
    std::unique_ptr<Ui::DlgJavaScriptCode> ui_;
    std::u16string code_;
};

}  // namespace lintel
