// The host's commands: named operations a plug-in creates, hands its
// configuration, parameters and inputs in cabinets, and executes. The
// JavaScript command is built in; plug-ins add theirs with handler records,
// and batch sequences run the global commands over documents.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/cabinet/Cabinet.h"
#include "platform/sdk/CommandCabinets.h"
#include "platform/sdk/CommandHandler.h"
#include "platform/sdk/ProgressMonitor.h"

namespace host {

// What a kind of command does. Its state lives in the command record, so
// one behaviour serves every command of its name.
class CommandBehaviour {
public:
    virtual ~CommandBehaviour() = default;

    virtual void Created(sdk::Command) {}
    virtual void Destroyed(sdk::Command) {}
    // By default the command keeps a copy under "Params".
    virtual sdk::CommandStatus SetParams(sdk::Command command, const Cabinet& params);
    // Copies the command's parameters into params.
    virtual void GetParams(sdk::Command command, Cabinet& params);
    virtual void GetProps(sdk::Command, Cabinet&) {}
    // Lets the user edit the command's parameters: Ready when they are to be
    // kept as the command now holds them, Cancelled when they stay as they
    // were. A command without a dialog has nothing to edit.
    virtual sdk::CommandStatus ShowDialog(sdk::Command) { return sdk::CommandStatus::Ready; }
    // Runs once: the whole command, or its work on the current document of a
    // batch sequence. A failure is a status; only a fault of the host raises.
    virtual sdk::CommandStatus Execute(sdk::Command command) = 0;
    // Ends a run early: with Cancelled when the user stops it, Ready to reset.
    virtual sdk::CommandStatus Stop(sdk::Command, sdk::CommandStatus status) { return status; }
};

// Keys of the cabinets every command keeps.
inline constexpr std::string_view kConfigCabinet = sdk::kConfigCabinet;
inline constexpr std::string_view kParamsCabinet = sdk::kParamsCabinet;
inline constexpr std::string_view kInputsCabinet = sdk::kInputsCabinet;
// What a command leaves for the batch runner about the document it worked on.
inline constexpr std::string_view kResultsCabinet = sdk::kResultsCabinet;

// The names, behaviours and global commands the host knows, and every
// command handle it has given out.
class CommandRegistry {
public:
    CommandRegistry();
    ~CommandRegistry();
    CommandRegistry(const CommandRegistry&) = delete;
    CommandRegistry& operator=(const CommandRegistry&) = delete;

    // Registering a name again replaces its behaviour.
    void Register(std::string name, std::shared_ptr<CommandBehaviour> behaviour);
    // A new command the caller owns; null when no behaviour has that name.
    sdk::Command Create(std::string_view name);
    // Destroys a command the caller owns; raises for any other handle.
    void Destroy(sdk::Command command);
    // The record behind a live handle, owned or global; raises for any other.
    sdk::CommandRecord& Record(sdk::Command command) const;

    // Takes an owned command over as a global one.
    void AddGlobal(sdk::Command command);
    sdk::Command FindGlobal(std::string_view name) const;
    // In the order they were registered.
    std::vector<sdk::Command> Globals() const;

    // A plug-in's commands of that name behave as its handler says. The
    // handler is initialised and asked to register its global commands.
    void RegisterHandler(std::string name, const sdk::CommandHandler* handler);
    // Destroys the global commands, terminates every handler and forgets
    // every name a handler registered. The host calls it before its
    // plug-ins unload.
    void RemovePlugInCommands();

private:
    struct Handles;
    std::map<std::string, std::shared_ptr<CommandBehaviour>, std::less<>> behaviours_;
    std::unique_ptr<Handles> handles_;
};

// The current session's registry, which holds the built-in commands from the start.
CommandRegistry& Commands();

}  // namespace host

// The handle the view table gives out for a command.
namespace sdk {
struct CommandRecord {
    std::string name;
    std::shared_ptr<host::CommandBehaviour> behaviour;
    // The cabinets the command keeps, each a sub-cabinet under its key.
    host::Cabinet cabinets;
    // Set by the batch runner while the command works on a document.
    Document document = nullptr;
    const ProgressMonitor* monitor = nullptr;
    CommandUIPolicy uiPolicy = CommandUIPolicy::Silent;
    CommandReportProc report = nullptr;

    // The cabinet under key; null when it is missing.
    host::Cabinet* Find(std::string_view key) const;
    host::Cabinet& Obtain(std::string_view key);
    void Put(std::string_view key, host::Cabinet cabinet);
};
}  // namespace sdk
