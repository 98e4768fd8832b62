/*
 * Routes the viewer's notes and yes-or-no questions to message boxes for as long as the object
 * lives, then puts the earlier handlers back.
 */
#include "platform/host/window/MessageBoxAlerts.h"

#include <QMessageBox>
#include <QPointer>

#include "platform/host/base/Host.h"

namespace host::window {

MessageBoxAlerts::MessageBoxAlerts(QWidget& window)
    : previousNote_(ViewerState().alertNote), previousConfirm_(ViewerState().alertConfirm) {
    // Qt clears this once the window is destroyed, so a handler called after that opens a box
    // without a parent.
    const QPointer<QWidget> parent(&window);
    ViewerState().alertNote = [parent](const std::string& text) {
        QMessageBox::information(parent, QWidget::tr("Lintel"), QString::fromStdString(text));
    };
    ViewerState().alertConfirm = [parent](const std::string& text) {
        // Only Yes gives true, and No is the default button.
        return QMessageBox::question(parent, QWidget::tr("Lintel"), QString::fromStdString(text),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
}

MessageBoxAlerts::~MessageBoxAlerts() {
    ViewerState().alertNote = std::move(previousNote_);
    ViewerState().alertConfirm = std::move(previousConfirm_);
}

}  // namespace host::window
