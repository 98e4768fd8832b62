// What the viewer's services ask of the main window while it is up: the
// folder chooser, whether a modal window is open, the parent of plug-in
// dialogs, and bringing up a view a plug-in opened or changed.
#pragma once

#include <optional>
#include <string>

#include "platform/host/viewer/ViewerWindow.h"

namespace host::window {

class MainWindow;

class WindowServices final : public ViewerWindow {
public:
    explicit WindowServices(MainWindow& window) : window_(window) {}

    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start) override;
    bool ModalWindowIsOpen() const override;
    // The main window as a QWidget*.
    void* ParentWindow() const override;
    void ShowView(DocumentView& view) override;

private:
    MainWindow& window_;
};

}  // namespace host::window
