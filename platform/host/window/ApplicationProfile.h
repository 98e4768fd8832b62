// Profiles: the settings a module keeps for its user between runs, in
// QSettings' INI format at $XDG_CONFIG_HOME/Orrery/<module>.ini (the
// configuration folder defaults to ~/.config). Sections are INI groups.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace host::window {

// The company folder every module's profile lives in.
inline constexpr const char* kProfileCompany = "Orrery";
// The host keeps its window geometry and recent files in its own profile.
inline constexpr const char* kHostProfile = "LintelHost";

QString ProfilePath(const QString& module);
std::unique_ptr<QSettings> OpenProfile(const QString& module);

}  // namespace host::window
