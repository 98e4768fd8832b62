/*
 * Keeps the registry of named commands, and lets a plug-in's handler record act as the behaviour
 * of a name. Create looks the name up, makes a record that shares its behaviour and hands out the
 * record's address as the handle; SetParams, Execute and the other steps then go through that
 * behaviour. A record is owned by the caller until Destroy takes it back or AddGlobal moves it
 * into the registry's global list. RegisterHandler puts a handler's name in place before calling
 * into the plug-in, and RemovePlugInCommands undoes this, global commands first.
 */
#include "platform/host/plugins/Commands.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/host/base/OwnedHandles.h"
#include "platform/host/cabinet/CabinetHandles.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

// A command a plug-in supplies: every step goes to its handler record, as
// far as the record's size says it has the field.
class HandlerBehaviour final : public CommandBehaviour {
public:
    explicit HandlerBehaviour(const sdk::CommandHandler* handler) : handler_(handler) {}

    void Created(sdk::Command command) override {
        if (auto created = Procedure(&sdk::CommandHandler::Created)) {
            created(handler_, command);
        }
    }
    void Destroyed(sdk::Command command) override {
        if (auto destroyed = Procedure(&sdk::CommandHandler::Destroyed)) {
            destroyed(handler_, command);
        }
    }
    // A handler without SetParams gets the default, which stores the parameters under
    // kParamsCabinet. A handler that has one decides for itself what to keep, and its status goes
    // back unchanged.
    sdk::CommandStatus SetParams(sdk::Command command, const Cabinet& params) override {
        auto setParams = Procedure(&sdk::CommandHandler::SetParams);
        if (setParams == nullptr) {
            return CommandBehaviour::SetParams(command, params);
        }
        // The handler gets a cabinet it may read but not keep.
        Cabinet copy = params.Clone();
        return setParams(handler_, command, ToCabinetHandle(&copy));
    }
    void GetParams(sdk::Command command, Cabinet& params) override {
        auto getParams = Procedure(&sdk::CommandHandler::GetParams);
        if (getParams == nullptr) {
            CommandBehaviour::GetParams(command, params);
            return;
        }
        // No copy here, unlike SetParams: the handler writes straight into the caller's cabinet.
        getParams(handler_, command, ToCabinetHandle(&params));
    }
    void GetProps(sdk::Command command, Cabinet& props) override {
        if (auto getProps = Procedure(&sdk::CommandHandler::GetProps)) {
            getProps(handler_, command, ToCabinetHandle(&props));
        }
    }
    sdk::CommandStatus ShowDialog(sdk::Command command) override {
        auto showDialog = Procedure(&sdk::CommandHandler::ShowDialog);
        return showDialog != nullptr ? showDialog(handler_, command) : CommandBehaviour::ShowDialog(command);
    }
    // A handler without Work counts as finished, so its command reports Done though nothing ran.
    sdk::CommandStatus Execute(sdk::Command command) override {
        auto work = Procedure(&sdk::CommandHandler::Work);
        return work != nullptr ? work(handler_, command) : sdk::CommandStatus::Done;
    }
    // Cancelled selects the handler's Cancel and every other status its Reset. Without the chosen
    // procedure, the status passed in is the answer.
    sdk::CommandStatus Stop(sdk::Command command, sdk::CommandStatus status) override {
        auto stop = Procedure(status == sdk::CommandStatus::Cancelled ? &sdk::CommandHandler::Cancel
                                                                      : &sdk::CommandHandler::Reset);
        return stop != nullptr ? stop(handler_, command) : status;
    }

private:
    // Reads a field only if the record reaches past its end. A pointer of 8 bytes at offset 16
    // ends at 24: a record of size 24 yields its value, one of size 20 yields null without
    // touching the memory. Callers need one null test for both an absent and an unset field.
    template <typename Field>
    Field Procedure(Field sdk::CommandHandler::*field) const {
        const auto* base = reinterpret_cast<const std::byte*>(handler_);
        const auto* member = reinterpret_cast<const std::byte*>(&(handler_->*field));
        const std::size_t end = static_cast<std::size_t>(member - base) + sizeof(Field);
        return handler_->size >= end ? handler_->*field : nullptr;
    }

    // Not owned: the record must stay valid while a command with this behaviour can still be used.
    const sdk::CommandHandler* handler_;
};

}  // namespace

sdk::CommandStatus CommandBehaviour::SetParams(sdk::Command command, const Cabinet& params) {
    command->Put(kParamsCabinet, params.Clone());
    return sdk::CommandStatus::Ready;
}

// Merges a clone, so the command keeps its own cabinet. Without stored parameters, params is left
// as it came.
void CommandBehaviour::GetParams(sdk::Command command, Cabinet& params) {
    if (const Cabinet* kept = command->Find(kParamsCabinet)) {
        params.Merge(kept->Clone());
    }
}

struct CommandRegistry::Handles {
    OwnedHandles<sdk::CommandRecord> owned;
    // Held by pointer because a record's address is its handle, which must not move when the
    // vector grows.
    std::vector<std::unique_ptr<sdk::CommandRecord>> globals;
    struct Registered {
        std::string name;
        const sdk::CommandHandler* handler;
    };
    std::vector<Registered> handlers;
};

CommandRegistry::CommandRegistry() : handles_(std::make_unique<Handles>()) {}
CommandRegistry::~CommandRegistry() = default;

// Commands created earlier share ownership of the old behaviour and go on using it; only later
// ones get the replacement.
void CommandRegistry::Register(std::string name, std::shared_ptr<CommandBehaviour> behaviour) {
    behaviours_.insert_or_assign(std::move(name), std::move(behaviour));
}

sdk::Command CommandRegistry::Create(std::string_view name) {
    const auto found = behaviours_.find(name);
    if (found == behaviours_.end()) {
        return nullptr;
    }
    auto record = std::make_unique<sdk::CommandRecord>();
    record->name = std::string(name);
    record->behaviour = found->second;
    sdk::Command command = handles_->owned.Adopt(std::move(record));
    // Called after Adopt, so the handle is already live if the behaviour passes it back to the
    // registry.
    command->behaviour->Created(command);
    return command;
}

void CommandRegistry::Destroy(sdk::Command command) {
    // The local owner keeps the record alive through Destroyed and frees it on return.
    std::unique_ptr<sdk::CommandRecord> record = handles_->owned.Take(command);
    record->behaviour->Destroyed(command);
}

sdk::CommandRecord& CommandRegistry::Record(sdk::Command command) const {
    // Compares addresses only, so a stale handle is rejected without being read.
    const bool global = std::any_of(handles_->globals.begin(), handles_->globals.end(),
                                    [command](const auto& record) { return record.get() == command; });
    if (command == nullptr || (!global && !handles_->owned.Contains(command))) {
        throw sdk::HostError(sdk::kErrorBadHandle, "not a live command");
    }
    return *command;
}

// The record keeps its address, so the handle stays valid, but it is no longer an owned one that
// Destroy accepts.
void CommandRegistry::AddGlobal(sdk::Command command) {
    std::unique_ptr<sdk::CommandRecord> record = handles_->owned.Take(command);
    if (FindGlobal(record->name) != nullptr) {
        throw sdk::HostError(sdk::kErrorGeneral, "a global command of that name exists");
    }
    handles_->globals.push_back(std::move(record));
}

sdk::Command CommandRegistry::FindGlobal(std::string_view name) const {
    for (const auto& record : handles_->globals) {
        if (record->name == name) {
            return record.get();
        }
    }
    return nullptr;
}

std::vector<sdk::Command> CommandRegistry::Globals() const {
    std::vector<sdk::Command> globals;
    for (const auto& record : handles_->globals) {
        globals.push_back(record.get());
    }
    return globals;
}

void CommandRegistry::RegisterHandler(std::string name, const sdk::CommandHandler* handler) {
    if (handler == nullptr || handler->size < sizeof(std::uint32_t)) {
        throw sdk::HostError(sdk::kErrorGeneral, "no command handler");
    }
    // Registered before the handler is called, so that RegisterCommands can already create
    // commands of this name. The name is copied here and moved only in the next statement.
    Register(name, std::make_shared<HandlerBehaviour>(handler));
    handles_->handlers.push_back({std::move(name), handler});
    if (handler->size >= sizeof(sdk::CommandHandler)) {
        if (handler->Initialize != nullptr) {
            handler->Initialize(handler);
        }
        if (handler->RegisterCommands != nullptr) {
            handler->RegisterCommands(handler);
        }
    }
}

// Global commands go first, as their Destroyed may call into handlers that must not have been
// terminated yet. Each name is erased before its handler's Terminate runs.
void CommandRegistry::RemovePlugInCommands() {
    for (const auto& record : handles_->globals) {
        record->behaviour->Destroyed(record.get());
    }
    handles_->globals.clear();
    for (const Handles::Registered& registered : handles_->handlers) {
        behaviours_.erase(registered.name);
        if (registered.handler->size >= sizeof(sdk::CommandHandler) &&
            registered.handler->Terminate != nullptr) {
            registered.handler->Terminate(registered.handler);
        }
    }
    handles_->handlers.clear();
}

}  // namespace host

namespace sdk {

host::Cabinet* CommandRecord::Find(std::string_view key) const {
    const auto* value = cabinets.Get<std::unique_ptr<host::Cabinet>>(key);
    return value != nullptr ? value->get() : nullptr;
}

// Creates an empty cabinet when Find gives none, which includes a key holding a value of another
// type.
host::Cabinet& CommandRecord::Obtain(std::string_view key) {
    if (host::Cabinet* found = Find(key)) {
        return *found;
    }
    Put(key, host::Cabinet());
    return *Find(key);
}

void CommandRecord::Put(std::string_view key, host::Cabinet cabinet) {
    cabinets.Put(key, std::make_unique<host::Cabinet>(std::move(cabinet)));
}

}  // namespace sdk
