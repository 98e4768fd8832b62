// What every dialog of the module needs from its surroundings: the host's
// window as its parent, and the module's pictures loaded.
#pragma once

#include <QWidget>

namespace lintel {

// The host's window, which the module's dialogs are shown over; null when
// the host has none (then a dialog is a window of its own).
QWidget* DialogParent();

// Whether dialogs can be shown at all: an application object on a platform
// with a screen (the offscreen platform counts, so that tests can drive them).
bool DialogsCanBeShown();

}  // namespace lintel
