// What the viewer's services need from a window when there is one: the
// folder chooser, whether a modal window is up, the parent of plug-in
// dialogs, and showing a view a plug-in changed. The window installs itself
// into the session (InstallViewerWindow); without one the viewer answers as
// nobody could: no folder, no modal window, no parent, nothing to draw.
#pragma once

#include <optional>
#include <string>

namespace host {

class DocumentView;

class ViewerWindow {
public:
    virtual ~ViewerWindow() = default;

    // The folder the user chose, or none when they cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start) = 0;
    virtual bool ModalWindowIsOpen() const = 0;
    // An opaque handle of the window plug-in dialogs take as their parent.
    virtual void* ParentWindow() const = 0;
    // A plug-in opened the view or changed it (page, zoom, page mode,
    // scrolling, selection, annotations, outline): bring it up and draw it
    // as its model is now.
    virtual void ShowView(DocumentView& view) = 0;
};

class Windowless final : public ViewerWindow {
public:
    std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    bool ModalWindowIsOpen() const override { return false; }
    void* ParentWindow() const override { return nullptr; }
    void ShowView(DocumentView&) override {}
};

// The current session's window; Windowless until one is installed.
ViewerWindow& CurrentViewerWindow();

// Makes window the session's window while the object lives; the one before
// it comes back after. window must outlive the object.
class ViewerWindowInstallation {
public:
    explicit ViewerWindowInstallation(ViewerWindow& window);
    ~ViewerWindowInstallation();
    ViewerWindowInstallation(const ViewerWindowInstallation&) = delete;
    ViewerWindowInstallation& operator=(const ViewerWindowInstallation&) = delete;

private:
    ViewerWindow* previous_;
};

}  // namespace host
