// The host's commands as the plug-in uses them: CHostCommand owns one
// command made ready with cabinets and executed.
#pragma once

#include "platform/sdk/CommandHandler.h"
#include "platform/sdk/ProgressMonitor.h"
#include "plugin/host/HostCabinet.h"
#include "plugin/host/HostHandle.h"

namespace lintel {

class CHostCommand {
public:
    // The host's command of that name (may raise); an empty object when the
    // host has no such command, or is too old to offer commands at all.
    explicit CHostCommand(const char* name);

    explicit operator bool() const { return static_cast<bool>(command_); }

    // The command keeps copies; the cabinets stay the caller's.
    void SetConfig(const CCabinetRef& cabinet) const;
    void SetParams(const CCabinetRef& cabinet) const;
    void SetInputs(const CCabinetRef& cabinet) const;
    sdk::CommandStatus Execute() const;

private:
    static void Destroy(sdk::Command command) noexcept;

    CHostHandle<sdk::Command, &Destroy> command_;
};

// Commands that plug-ins add, and their state while a batch sequence runs.
void HostRegisterCommandHandler(const char* name, const sdk::CommandHandler* handler);
// Borrowed from the host; null when there is none.
sdk::Command HostFindGlobalCommand(const char* name);
// Creates a command of that name and hands it to the host as a global one.
void HostRegisterGlobalCommand(const char* name);
// The cabinet the command keeps under key (borrowed); with create an empty
// one is made when missing, otherwise the reference is empty.
CCabinetRef HostCommandCabinet(sdk::Command command, const char* key, bool create);
// The command takes the cabinet over, replacing what it kept under key.
void HostCommandPutCabinet(sdk::Command command, const char* key, CCabinet&& cabinet);
void HostCommandRemoveCabinet(sdk::Command command, const char* key);
sdk::Document HostCommandDocument(sdk::Command command);
const sdk::ProgressMonitor* HostCommandProgressMonitor(sdk::Command command);
sdk::CommandUIPolicy HostCommandUIPolicy(sdk::Command command);
sdk::CommandReportProc HostCommandReportProc(sdk::Command command);

// The mouse cursor.
sdk::Cursor HostGetCursor();
void HostSetCursor(sdk::Cursor cursor);
sdk::Cursor HostStandardCursor(std::int32_t id);

// Puts a document into a cabinet as the host's commands take it: a pointer
// of kind "PDDoc" that the cabinet does not own.
void PutDocumentPointer(const CCabinetRef& cabinet, const char* key, sdk::Document document);

}  // namespace lintel
