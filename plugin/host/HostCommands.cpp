/*
 * Wraps the host's command calls, turning names into atoms before the view table sees them. A
 * CHostCommand is created by name, given its cabinets and then executed, and its handle is
 * destroyed with it. The free functions work on commands the host holds: they register them, find
 * them, and read or replace the state kept under their keys. Handles they return are borrowed.
 */
#include "plugin/host/HostCommands.h"

#include <utility>

#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

const sdk::ViewTable& View() {
    return *Host().view;
}

}  // namespace

CHostCommand::CHostCommand(const char* name) {
    // The version is tested before CommandNew is touched, since an older table need not have that
    // entry. With an old host command_ stays null and the object tests false.
    if (View().version >= sdk::kViewTableCommandsVersion) {
        command_.Reset(View().CommandNew(Host().core->AtomFromString(name)));
    }
}

void CHostCommand::Destroy(sdk::Command command) noexcept {
    // Nothing sensible is left to do when the host fails to let go.
    HostErrorFrame([command] { View().CommandDestroy(command); });
}

void CHostCommand::SetConfig(const CCabinetRef& cabinet) const {
    View().CommandSetConfig(command_.Get(), cabinet.Handle());
}

void CHostCommand::SetParams(const CCabinetRef& cabinet) const {
    View().CommandSetParams(command_.Get(), cabinet.Handle());
}

void CHostCommand::SetInputs(const CCabinetRef& cabinet) const {
    View().CommandSetInputs(command_.Get(), cabinet.Handle());
}

// Neither this nor the setters test for an empty object, so check the object before using them.
sdk::CommandStatus CHostCommand::Execute() const {
    return View().CommandExecute(command_.Get());
}

void PutDocumentPointer(const CCabinetRef& cabinet, const char* key, sdk::Document document) {
    // The tag has to match when the pointer is read back, as CCabinetRef::GetPointer asks for a
    // type by name. The cabinet does not keep the document alive.
    Host().extra->CabinetPutPointer(cabinet.Handle(), key, "PDDoc", document, nullptr);
}

void HostRegisterCommandHandler(const char* name, const sdk::CommandHandler* handler) {
    View().RegisterCommandHandler(Host().core->AtomFromString(name), handler);
}

sdk::Command HostFindGlobalCommand(const char* name) {
    return View().FindGlobalCommand(Host().core->AtomFromString(name));
}

void HostRegisterGlobalCommand(const char* name) {
    sdk::Command command = View().CommandNew(Host().core->AtomFromString(name));
    // An empty result is an error here, unlike in the CHostCommand constructor, because there
    // would be nothing to register.
    if (command == nullptr) {
        throw sdk::HostError(sdk::kErrorGeneral, "the host has no command of that name");
    }
    try {
        View().RegisterGlobalCommand(command);
    } catch (...) {
        // Until registration succeeds the command is still ours, so it is destroyed before the
        // error goes on. The frame keeps a second error from the destroy call from replacing the
        // first.
        HostErrorFrame([command] { View().CommandDestroy(command); });
        throw;
    }
}

CCabinetRef HostCommandCabinet(sdk::Command command, const char* key, bool create) {
    return CCabinetRef(View().CommandGetCabinet(command, key, create));
}

void HostCommandPutCabinet(sdk::Command command, const char* key, CCabinet&& cabinet) {
    View().CommandPutCabinet(command, key, cabinet.Handle());
    // Released only after the host took it; if the put raises, the caller's object still owns the
    // cabinet.
    cabinet.Release();
}

void HostCommandRemoveCabinet(sdk::Command command, const char* key) {
    // Putting a null cabinet under the key is what removes the entry.
    View().CommandPutCabinet(command, key, nullptr);
}

sdk::Document HostCommandDocument(sdk::Command command) {
    return View().CommandGetDocument(command);
}

const sdk::ProgressMonitor* HostCommandProgressMonitor(sdk::Command command) {
    return View().CommandGetProgressMonitor(command);
}

sdk::CommandUIPolicy HostCommandUIPolicy(sdk::Command command) {
    return static_cast<sdk::CommandUIPolicy>(View().CommandGetUIPolicy(command));
}

sdk::CommandReportProc HostCommandReportProc(sdk::Command command) {
    return View().CommandGetReportProc(command);
}

sdk::Cursor HostGetCursor() {
    return View().GetCursor();
}

void HostSetCursor(sdk::Cursor cursor) {
    View().SetCursor(cursor);
}

sdk::Cursor HostStandardCursor(std::int32_t id) {
    return View().GetStandardCursor(id);
}

}  // namespace lintel
