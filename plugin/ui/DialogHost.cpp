/*
 * Ties dialogs to the host: asking for the parent window also registers the pictures, so they are
 * ready before the dialog is built.
 */
#include "plugin/ui/DialogHost.h"

#include <QApplication>

#include "plugin/host/HostViewer.h"
#include "plugin/ui/Resources.h"

namespace lintel {

QWidget* DialogParent() {
    RegisterResources();
    return static_cast<QWidget*>(HostParentWindow());
}

bool DialogsCanBeShown() {
    // The cast gives null both without an application object and with one that has no widgets.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace lintel
