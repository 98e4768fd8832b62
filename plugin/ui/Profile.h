// The module's profile: what its dialogs keep for the user between runs
// (units, placements, last folders), in QSettings' INI format at
// $XDG_CONFIG_HOME/Orrery/Lintel.ini (the folder defaults to ~/.config).
// A section is an INI group; every read gives the default for a missing or
// unreadable value.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <memory>

namespace lintel {

class CProfile {
public:
    // The profile file of the module.
    static QString Path();

    CProfile();

    int GetInt(const QString& section, const QString& key, int fallback) const;
    QString GetString(const QString& section, const QString& key, const QString& fallback) const;
    QByteArray GetBytes(const QString& section, const QString& key) const;

    // False when the profile cannot be written (a read-only file or folder).
    bool WriteInt(const QString& section, const QString& key, int value);
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteBytes(const QString& section, const QString& key, const QByteArray& value);

private:
    bool Written();

    std::unique_ptr<QSettings> settings_;
};

}  // namespace lintel
