/*
 * Answers the viewer's requests with Qt's dialogs and the main window, which is held by reference
 * and so must outlive this object.
 */
#include "platform/host/window/WindowServices.h"

#include <QApplication>
#include <QFileDialog>

#include "platform/host/window/MainWindow.h"

namespace host::window {

std::optional<std::string> WindowServices::ChooseFolder(const std::string& title, const std::string& start) {
    const QString folder = QFileDialog::getExistingDirectory(
        &window_, QString::fromStdString(title), QString::fromStdString(start), QFileDialog::ShowDirsOnly);
    // Qt returns an empty string when the user cancels.
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder.toStdString();
}

bool WindowServices::ModalWindowIsOpen() const {
    return QApplication::activeModalWidget() != nullptr;
}

void* WindowServices::ParentWindow() const {
    // The cast fixes which base address the void* holds, so a receiver can cast it back to
    // QWidget*.
    return static_cast<QWidget*>(&window_);
}

void WindowServices::ShowView(DocumentView& view) {
    window_.ShowView(view);
}

}  // namespace host::window
