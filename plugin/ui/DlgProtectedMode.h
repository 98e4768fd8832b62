// "Protected Mode": the warning a command shows before it runs when the
// module cannot keep anything for the user: its profile cannot be
// written, so settings would be lost.
//
// Control ids of the original template and the widgets that play them:
//   1083 messageEdit   1 buttonBox
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class DlgProtectedMode;
}

namespace lintel {

// Probes the profile with a write of 0 to "License"/"ProtectedView"; true
// when the write fails, so that the commands warn before a run.
bool IsProtectedModeOn();

// The warning, naming the profile file the module could not write.
QString ProtectedModeText(const QString& profilePath);

class CDlgProtectedMode : public QDialog {
    Q_OBJECT

public:
    explicit CDlgProtectedMode(QWidget* parent);
    ~CDlgProtectedMode() override;

private:
    std::unique_ptr<Ui::DlgProtectedMode> ui_;
};

}  // namespace lintel
