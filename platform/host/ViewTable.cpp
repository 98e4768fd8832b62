// The viewer services: progress, events, alerts and the host's commands.
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/host/Commands.h"
#include "platform/host/Host.h"
#include "platform/host/OwnedHandles.h"
#include "platform/host/TableInstances.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

// A null message counts as an empty one, since a std::string must not be built from null. The text
// is passed as an argument and not as the format, so a percent sign in it prints as it stands.
void AlertNote(const char* message) {
    const std::string text = message != nullptr ? message : "";
    if (ViewerState().alertNote) {
        ViewerState().alertNote(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

bool AlertConfirm(const char* message) {
    const std::string text = message != nullptr ? message : "";
    return ViewerState().alertConfirm ? ViewerState().alertConfirm(text) : false;
}

// ---- Commands ----

OwnedHandles<sdk::CommandRecord>& OpenCommands() {
    // Holds the commands handed out by CommandNew; CommandOf checks handles against it.
    static OwnedHandles<sdk::CommandRecord> handles;
    return handles;
}

// The handle is looked up by its pointer value before anything is read through it, so an unknown
// one raises kErrorBadHandle instead of being dereferenced.
sdk::CommandRecord& CommandOf(sdk::Command command) {
    if (command == nullptr || !OpenCommands().Contains(command)) {
        throw sdk::HostError(sdk::kErrorBadHandle, "not a command the caller owns");
    }
    return *command;
}

// Cabinet handles are the cabinets themselves (see the extra table).
const Cabinet& CabinetOf(sdk::Cabinet cabinet) {
    // Null is the one bad value turned into an error here; otherwise the caller must pass a live
    // cabinet.
    if (cabinet == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "null cabinet");
    }
    return *reinterpret_cast<const Cabinet*>(cabinet);
}

// Entries raise only the host error, so that running out of memory reaches
// the plug-in's error frames like any other failure.
template <typename Call>
auto Guard(Call&& call) {
    // Standard containers throw length_error for a size beyond their maximum, which is reported as
    // lack of memory too. A HostError matches neither handler and passes through with its own
    // code.
    try {
        return call();
    } catch (const std::bad_alloc&) {
        throw sdk::HostError(sdk::kErrorOutOfMemory, "out of memory");
    } catch (const std::length_error&) {
        throw sdk::HostError(sdk::kErrorOutOfMemory, "out of memory");
    }
}

// An atom without a string and a name for which no command is created both give a null handle, not
// an error, so callers must test the result.
sdk::Command CommandNew(sdk::Atom name) {
    // The return type is spelled out because nullptr and the handle would otherwise deduce
    // different types.
    return Guard([name]() -> sdk::Command {
        const char* text = CoreTable().AtomGetString(name);
        if (text == nullptr) {
            return nullptr;
        }
        std::unique_ptr<HostCommand> command = Commands().Create(text);
        if (command == nullptr) {
            return nullptr;
        }
        auto record = std::make_unique<sdk::CommandRecord>();
        record->command = std::move(command);
        return OpenCommands().Adopt(std::move(record));
    });
}

// Pointer values a cabinet owns are not copied (Cabinet::Clone), so the
// caller's cabinet stays the only owner of what it holds.
void SetCabinet(sdk::Command command, sdk::Cabinet cabinet, Cabinet CommandCabinets::*slot) {
    // The slot is a pointer to member, so one body serves config, params and inputs. The clone is
    // complete before the assignment, so a null cabinet or a failed copy leaves the earlier one in
    // place.
    Guard([&] {
        sdk::CommandRecord& record = CommandOf(command);
        record.cabinets.*slot = CabinetOf(cabinet).Clone();
    });
}

void CommandSetConfig(sdk::Command command, sdk::Cabinet cabinet) {
    SetCabinet(command, cabinet, &CommandCabinets::config);
}
void CommandSetParams(sdk::Command command, sdk::Cabinet cabinet) {
    SetCabinet(command, cabinet, &CommandCabinets::params);
}
void CommandSetInputs(sdk::Command command, sdk::Cabinet cabinet) {
    SetCabinet(command, cabinet, &CommandCabinets::inputs);
}

// The record stays in OpenCommands after the run, so the caller still has to destroy the command.
sdk::CommandStatus CommandExecute(sdk::Command command) {
    return Guard([command] {
        sdk::CommandRecord& record = CommandOf(command);
        return record.command->Execute(record.cabinets);
    });
}

void CommandDestroy(sdk::Command command) {
    Guard([command] {
        // Called for its check alone: a null or unknown handle raises the error before Take is
        // reached.
        CommandOf(command);
        OpenCommands().Take(command);
    });
}

}  // namespace

// Lambdas without captures convert to the plain function pointers the table holds. The designated
// initializers must keep the order in which sdk::ViewTable declares its fields. The table is
// static, so pointers to it stay valid between calls.
const sdk::ViewTable& ViewTableInstance() {
    static const sdk::ViewTable table{
        .version = sdk::kViewTableCommandsVersion,
        .GetDocProgressMonitor = [] { return ViewerState().progressMonitor; },
        // Without a display there is nothing to redraw.
        .DispatchPendingEvents = [](std::int32_t, std::int32_t) {},
        .GetPageUnitsPreference = [] { return static_cast<std::int32_t>(ViewerState().pageUnits); },
        .AlertNote = AlertNote,
        .AlertConfirm = AlertConfirm,
        .CommandNew = CommandNew,
        .CommandSetConfig = CommandSetConfig,
        .CommandSetParams = CommandSetParams,
        .CommandSetInputs = CommandSetInputs,
        .CommandExecute = CommandExecute,
        .CommandDestroy = CommandDestroy,
    };
    return table;
}

ViewerSettings& ViewerState() {
    static ViewerSettings settings;
    return settings;
}

ScriptSettings& ScriptState() {
    static ScriptSettings settings;
    return settings;
}

}  // namespace host
