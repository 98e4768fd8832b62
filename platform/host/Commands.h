// The host's commands: named operations a plug-in creates, hands its
// configuration, parameters and inputs in cabinets, and executes. The
// JavaScript command is built in; batch commands register the same way.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/Cabinet.h"
#include "platform/sdk/HostTypes.h"

namespace host {

// The host's own copies of what a command was given.
struct CommandCabinets {
    Cabinet config;
    Cabinet params;
    Cabinet inputs;
};

class HostCommand {
public:
    virtual ~HostCommand() = default;
    // Runs to the end. A failure of the command is a status; only a fault
    // of the host itself raises.
    virtual sdk::CommandStatus Execute(const CommandCabinets& cabinets) = 0;
};

using CommandFactory = std::function<std::unique_ptr<HostCommand>()>;

// Name to factory. Registering a name again replaces its factory.
class CommandRegistry {
public:
    void Register(std::string name, CommandFactory factory);
    // Null when no command has that name.
    std::unique_ptr<HostCommand> Create(std::string_view name) const;

private:
    std::map<std::string, CommandFactory, std::less<>> factories_;
};

// The host's registry, holding the built-in commands from its first use.
CommandRegistry& Commands();

}  // namespace host

// The handle the view table gives out for a command.
namespace sdk {
struct CommandRecord {
    std::unique_ptr<host::HostCommand> command;
    host::CommandCabinets cabinets;
};
}  // namespace sdk
