/*
 * Keeps small values in one INI file, each stored under its section and key joined by a slash,
 * which QSettings reads as group and entry. Reads take what QSettings holds and fall back when
 * there is nothing usable. Writes set the value and then go through Written, so the returned
 * result covers the file and not just memory.
 */
#include "plugin/ui/Profile.h"

#include <QDir>

#include <cstdlib>

namespace lintel {
namespace {

QString ConfigurationFolder() {
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative path.
    if (configured != nullptr && QDir::isAbsolutePath(QString::fromLocal8Bit(configured))) {
        return QString::fromLocal8Bit(configured);
    }
    return QDir::homePath() + "/.config";
}

QString KeyOf(const QString& section, const QString& key) {
    return section + "/" + key;
}

}  // namespace

QString CProfile::Path() {
    return ConfigurationFolder() + "/Orrery/Lintel.ini";
}

CProfile::CProfile() : settings_(std::make_unique<QSettings>(Path(), QSettings::IniFormat)) {}

int CProfile::GetInt(const QString& section, const QString& key, int fallback) const {
    // The flag tells a stored 0 from a missing or non-numeric entry, both of which convert to 0.
    bool isNumber = false;
    const int value = settings_->value(KeyOf(section, key)).toInt(&isNumber);
    return isNumber ? value : fallback;
}

QString CProfile::GetString(const QString& section, const QString& key, const QString& fallback) const {
    const QVariant value = settings_->value(KeyOf(section, key));
    // Validity is tested, not emptiness: an empty string that was stored comes back as such, not
    // as the fallback.
    return value.isValid() ? value.toString() : fallback;
}

QByteArray CProfile::GetBytes(const QString& section, const QString& key) const {
    return settings_->value(KeyOf(section, key)).toByteArray();
}

bool CProfile::WriteInt(const QString& section, const QString& key, int value) {
    settings_->setValue(KeyOf(section, key), value);
    return Written();
}

bool CProfile::WriteString(const QString& section, const QString& key, const QString& value) {
    settings_->setValue(KeyOf(section, key), value);
    return Written();
}

bool CProfile::WriteBytes(const QString& section, const QString& key, const QByteArray& value) {
    settings_->setValue(KeyOf(section, key), value);
    return Written();
}

bool CProfile::Written() {
    // setValue alone may leave the change in memory, so a failure to write shows in the status
    // only after the sync.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

}  // namespace lintel
