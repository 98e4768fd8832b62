// "About Lintel": what the module is, for which host, and which version.
//
// Control ids of the original template and the widgets that play them:
//   1107 aboutGroup   1097 versionLabel   1098 noteLabel   1 buttonBox
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class DlgAbout;
}

namespace lintel {

// "Version <version>, Build date: <date>, 64-bit" for this build of the module.
QString ModuleVersionText();

class CDlgAbout : public QDialog {
    Q_OBJECT

public:
    explicit CDlgAbout(QWidget* parent);
    ~CDlgAbout() override;

private:
    std::unique_ptr<Ui::DlgAbout> ui_;
};

}  // namespace lintel
