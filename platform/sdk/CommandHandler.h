// The table a plug-in supplies for each kind of batch command it adds, and
// what the host tells a command while it works.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HostTypes.h"

namespace sdk {

// How a command behaves, supplied by the plug-in that adds it. Every
// procedure gets the record it was registered with; any may be null.
struct CommandHandler {
    // The size of the record in bytes, so that the host knows which fields it has.
    std::uint32_t size;
    bool (*Initialize)(const CommandHandler* handler);
    bool (*Terminate)(const CommandHandler* handler);
    // Creates and registers the handler's global commands.
    void (*RegisterCommands)(const CommandHandler* handler);
    void (*Created)(const CommandHandler* handler, Command command);
    void (*Destroyed)(const CommandHandler* handler, Command command);
    CommandStatus (*SetParams)(const CommandHandler* handler, Command command, Cabinet params);
    // Fills params with the command's parameters.
    void (*GetParams)(const CommandHandler* handler, Command command, Cabinet params);
    // Fills properties such as "Title" and "GroupTitle" into props.
    void (*GetProps)(const CommandHandler* handler, Command command, Cabinet props);
    CommandStatus (*ShowDialog)(const CommandHandler* handler, Command command);
    // Called once per document of a batch sequence.
    CommandStatus (*Work)(const CommandHandler* handler, Command command);
    CommandStatus (*Cancel)(const CommandHandler* handler, Command command);
    CommandStatus (*Reset)(const CommandHandler* handler, Command command);
    void* unused[5];
};
static_assert(sizeof(CommandHandler) == 144);

// How much user interface a command may show while it works.
enum class CommandUIPolicy : std::int32_t { Interactive = 0, Errors = 1, Silent = 2 };

// Receives an error a command met while working on a document.
using CommandReportProc = void (*)(Command command, std::int32_t severity, std::int32_t error,
                                   const char* message);

}  // namespace sdk
