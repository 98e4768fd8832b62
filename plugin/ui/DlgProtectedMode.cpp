/*
 * Finds out whether settings can be kept by trying to write one, and builds the warning shown when
 * they cannot. The dialog only displays that text for the profile's own path.
 */
#include "plugin/ui/DlgProtectedMode.h"

#include <QFileInfo>

#include "plugin/ui/Profile.h"
#include "ui_DlgProtectedMode.h"

namespace lintel {

bool IsProtectedModeOn() {
    // The result of the write is inverted: success means protected mode is off. Each call really
    // writes the value, so asking the question touches the profile.
    return !CProfile().WriteInt(QStringLiteral("License"), QStringLiteral("ProtectedView"), 0);
}

QString ProtectedModeText(const QString& profilePath) {
    const QString folder = QFileInfo(profilePath).absolutePath();
    // Each arg() binds to its own literal before the pieces are joined, so a path that itself
    // contains "%1" is not filled in by a later arg().
    return QStringLiteral("IMPORTANT:\n\n") +
           QStringLiteral(
               "Lintel cannot save its settings: its settings file cannot be written. You will not be able "
               "to "
               "keep options, folders and window positions between sessions, and settings you change now "
               "will be lost.\n") +
           QStringLiteral("\nHOW TO MAKE THE SETTINGS WRITABLE:\n\n") +
           QStringLiteral("1. Check that the folder “%1” exists and that you may write to it.\n")
               .arg(folder) +
           QStringLiteral(
               "2. Check that the file “%1” is a file, not a folder, and that you may write to it.\n")
               .arg(profilePath) +
           QStringLiteral(
               "3. If XDG_CONFIG_HOME is set, check that it names the folder you mean (the default is "
               "~/.config).\n") +
           QStringLiteral("4. Press OK, correct the permissions, and start the command again.\n\n") +
           QStringLiteral("Please consult your system's documentation on file permissions.");
}

CDlgProtectedMode::CDlgProtectedMode(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgProtectedMode>()) {
    ui_->setupUi(this);
    ui_->messageEdit->setPlainText(ProtectedModeText(CProfile::Path()));
}

CDlgProtectedMode::~CDlgProtectedMode() = default;

}  // namespace lintel
