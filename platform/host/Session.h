// Everything the host keeps between calls for one run of the program: the
// commands and menus plug-ins registered, the handles they own, and the
// settings of the viewer, the scripts and text extraction. The rooms reach
// their part through their own accessors (Commands(), Menubar(),
// ViewerState(), ...), which all read the current session.
//
// The program runs in one process-wide session, made when first needed and
// never destroyed, because a plug-in may release handles from its own static
// destructors at exit. A test makes its own session to start from nothing;
// while it lives it is the current one, and when it ends it frees every
// handle still held and the previous session is current again.
#pragma once

#include <string>
#include <vector>

#include "platform/host/base/FileHandles.h"
#include "platform/host/base/Host.h"
#include "platform/host/base/OwnedHandles.h"
#include "platform/host/base/Streams.h"
#include "platform/host/cabinet/Cabinet.h"
#include "platform/host/pdf/PageTextSource.h"
#include "platform/host/plugins/Commands.h"
#include "platform/host/plugins/Menus.h"
#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/viewer/ViewerWindow.h"

namespace host {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& Current();

    ViewerSettings viewer;
    ScriptSettings scripts;
    TextExtractionSettings textExtraction;
    MenuBar menuBar;
    CommandRegistry commands;
    // The documents open in the viewer, one view each. The viewer services
    // plug-ins call (ViewerDocuments()) and the main window work on this one
    // set, so that a file a plug-in shows is the tab the user sees and a
    // file is never open twice. Documents the batch path opens through the
    // model table are not among them.
    OpenDocuments documents;
    // Tried on documents that need a password (DocumentPasswords()).
    std::vector<std::string> documentPasswords;
    // The window the viewer's services ask for choosers and show views in;
    // the main window installs itself (ViewerWindowInstallation), otherwise
    // it is windowless.
    ViewerWindow* window = &windowless_;
    // Declared last so that they go first: a menu or command may still
    // point at a handle's object while it is being torn down, never after.
    OwnedHandles<sdk::MenuRecord> menus;
    OwnedHandles<sdk::MenuItemRecord> menuItems;
    OwnedHandles<Cabinet> cabinets;
    OwnedHandles<Stream> streams;
    OwnedHandles<PathObject> paths;
    OwnedHandles<FileObject> files;

private:
    Windowless windowless_;
    Session* previous_;
};

}  // namespace host
