/*
 * Keeps a chain of sessions and answers the host's state accessors from the newest one. Each
 * constructor puts its session into current and remembers the one before; the destructor puts that
 * one back, so sessions must end in the reverse order of their creation.
 */
#include "platform/host/Session.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/host/base/StreamHandles.h"
#include "platform/host/cabinet/CabinetHandles.h"
#include "platform/host/pdf/Documents.h"
#include "platform/host/script/JavaScriptCommand.h"

namespace host {
namespace {

std::atomic<Session*> current{nullptr};

}  // namespace

// previous_ is the last member, so the session becomes current only once its other members are
// built.
Session::Session() : previous_(current.exchange(this)) {
    commands.Register(std::string(kJavaScriptCommandName), std::make_shared<JavaScriptCommand>());
}

Session::~Session() {
    current.store(previous_);
}

Session& Session::Current() {
    if (Session* session = current.load()) {
        return *session;
    }
    // The constructor stores the new session in current, so later calls return above. release()
    // gives up ownership, so no destructor runs at exit.
    static Session* const process = std::make_unique<Session>().release();
    return *process;
}

CommandRegistry& Commands() {
    return Session::Current().commands;
}

MenuBar& Menubar() {
    return Session::Current().menuBar;
}

ViewerSettings& ViewerState() {
    return Session::Current().viewer;
}

ScriptSettings& ScriptState() {
    return Session::Current().scripts;
}

TextExtractionSettings& TextExtractionState() {
    return Session::Current().textExtraction;
}

std::vector<std::string>& DocumentPasswords() {
    return Session::Current().documentPasswords;
}

OpenDocuments& ViewerDocuments() {
    return Session::Current().documents;
}

ViewerWindow& CurrentViewerWindow() {
    return *Session::Current().window;
}

ViewerWindowInstallation::ViewerWindowInstallation(ViewerWindow& window)
    : previous_(std::exchange(Session::Current().window, &window)) {}

ViewerWindowInstallation::~ViewerWindowInstallation() {
    // The session is looked up again here, so the installation must end under the same current
    // session it began in.
    Session::Current().window = previous_;
}

OwnedHandles<sdk::MenuRecord>& MenuHandles() {
    return Session::Current().menus;
}

OwnedHandles<sdk::MenuItemRecord>& MenuItemHandles() {
    return Session::Current().menuItems;
}

OwnedHandles<Cabinet>& OwnedCabinets() {
    return Session::Current().cabinets;
}

OwnedHandles<Stream>& OpenStreams() {
    return Session::Current().streams;
}

OwnedHandles<PathObject>& OwnedPaths() {
    return Session::Current().paths;
}

OwnedHandles<FileObject>& OwnedFiles() {
    return Session::Current().files;
}

}  // namespace host
