/*
 * Builds the path of a module's INI file below the user's configuration folder and opens it
 * through QSettings.
 */
#include "platform/host/window/ApplicationProfile.h"

#include <QDir>

#include <cstdlib>

namespace host::window {
namespace {

QString ConfigurationFolder() {
    // An unset or empty variable ends at the home folder as well, since an empty path is not
    // absolute.
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative path.
    if (configured != nullptr && QDir::isAbsolutePath(QString::fromLocal8Bit(configured))) {
        return QString::fromLocal8Bit(configured);
    }
    return QDir::homePath() + "/.config";
}

}  // namespace

QString ProfilePath(const QString& module) {
    return ConfigurationFolder() + "/" + kProfileCompany + "/" + module + ".ini";
}

std::unique_ptr<QSettings> OpenProfile(const QString& module) {
    return std::make_unique<QSettings>(ProfilePath(module), QSettings::IniFormat);
}

}  // namespace host::window
