// The host's built-in command "JavaScript": runs the script of its
// parameters on the document of its inputs, in a child process bounded by
// the host's script settings (Host.h).
//
//   configuration  UIPolicy            integer (the host shows no user interface either way)
//   parameters     ScriptCode          text: the script
//                  ScriptName          text: the name errors give it
//   inputs         BaseFileName        text: the document's base name
//                  OrigExtension       text: its extension
//                  BaseFileNameASText  text: the base name again
//                  PDDoc               pointer of kind "PDDoc": the document
#pragma once

#include <string_view>

#include "platform/host/plugins/Commands.h"

namespace host {

inline constexpr std::string_view kJavaScriptCommandName = "JavaScript";

class JavaScriptCommand final : public CommandBehaviour {
public:
    // Done when the script ran to its end; Error when there is no document
    // or no script engine, or when the script fails to compile, throws, runs
    // out of memory or time, or crashes its child process.
    sdk::CommandStatus Execute(sdk::Command command) override;
};

}  // namespace host
