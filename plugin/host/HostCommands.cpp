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
    if (View().version >= sdk::kViewTableCommandsVersion) {
        command_ = View().CommandNew(Host().core->AtomFromString(name));
    }
}

CHostCommand::~CHostCommand() {
    Destroy();
}

CHostCommand::CHostCommand(CHostCommand&& other) noexcept
    : command_(std::exchange(other.command_, nullptr)) {}

CHostCommand& CHostCommand::operator=(CHostCommand&& other) noexcept {
    if (this != &other) {
        Destroy();
        command_ = std::exchange(other.command_, nullptr);
    }
    return *this;
}

void CHostCommand::Destroy() noexcept {
    if (command_ != nullptr) {
        // Nothing sensible is left to do when the host fails to let go.
        HostErrorFrame([this] { View().CommandDestroy(command_); });
        command_ = nullptr;
    }
}

void CHostCommand::SetConfig(const CCabinetRef& cabinet) const {
    View().CommandSetConfig(command_, cabinet.Handle());
}

void CHostCommand::SetParams(const CCabinetRef& cabinet) const {
    View().CommandSetParams(command_, cabinet.Handle());
}

void CHostCommand::SetInputs(const CCabinetRef& cabinet) const {
    View().CommandSetInputs(command_, cabinet.Handle());
}

sdk::CommandStatus CHostCommand::Execute() const {
    return View().CommandExecute(command_);
}

void PutDocumentPointer(const CCabinetRef& cabinet, const char* key, sdk::Document document) {
    Host().extra->CabinetPutPointer(cabinet.Handle(), key, "PDDoc", document, nullptr);
}

}  // namespace lintel
