/*
 * Maps command names to factories; Create runs the factory it finds, and the caller owns the
 * resulting command.
 */
#include "platform/host/Commands.h"

#include <utility>

#include "platform/host/JavaScriptCommand.h"

namespace host {

void CommandRegistry::Register(std::string name, CommandFactory factory) {
    factories_.insert_or_assign(std::move(name), std::move(factory));
}

std::unique_ptr<HostCommand> CommandRegistry::Create(std::string_view name) const {
    const auto found = factories_.find(name);
    return found != factories_.end() ? found->second() : nullptr;
}

CommandRegistry& Commands() {
    // Built whole during the first call, so the JavaScript command is there before a caller can
    // register or look up anything.
    static CommandRegistry registry = [] {
        CommandRegistry builtIn;
        builtIn.Register(std::string(kJavaScriptCommandName),
                         [] { return std::make_unique<JavaScriptCommand>(); });
        return builtIn;
    }();
    return registry;
}

}  // namespace host
