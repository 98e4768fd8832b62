#include "platform/host/plugins/CommandDialog.h"

#include <string>

#include "platform/host/base/Failure.h"
#include "platform/host/plugins/Commands.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

// The command made for one dialog, destroyed however the dialog ends.
class DialogCommand {
public:
    explicit DialogCommand(std::string_view name) : command_(Commands().Create(name)) {
        if (command_ == nullptr) {
            throw Failure("no command is named \"" + std::string(name) + "\"");
        }
    }
    ~DialogCommand() {
        try {
            Commands().Destroy(command_);
        } catch (const sdk::HostError&) {
        }
    }
    DialogCommand(const DialogCommand&) = delete;
    DialogCommand& operator=(const DialogCommand&) = delete;

    sdk::Command get() const { return command_; }

private:
    sdk::Command command_;
};

}  // namespace

std::optional<Cabinet> ShowCommandDialog(std::string_view name, const Cabinet& params) {
    const DialogCommand command(name);
    // Put where the command keeps its parameters rather than handed to
    // SetParams, which may refuse what is still being edited (a new step
    // has no rules yet); the run checks them when the sequence runs.
    command.get()->Put(kParamsCabinet, params.Clone());
    command.get()->uiPolicy = sdk::CommandUIPolicy::Interactive;
    sdk::CommandStatus status = sdk::CommandStatus::Error;
    try {
        status = command.get()->behaviour->ShowDialog(command.get());
    } catch (const sdk::HostError& error) {
        throw Failure(error.what());
    }
    switch (status) {
        case sdk::CommandStatus::Ready:
        case sdk::CommandStatus::Done: {
            Cabinet edited;
            command.get()->behaviour->GetParams(command.get(), edited);
            return edited;
        }
        case sdk::CommandStatus::Cancelled:
            return std::nullopt;
        case sdk::CommandStatus::Error:
        default:
            throw Failure("its settings dialog failed");
    }
}

}  // namespace host
