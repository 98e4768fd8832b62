/*
 * Turns the command's cabinets and the script settings into a job, runs it in a forked child and
 * translates what comes back into console output and a command status. The child shares no memory
 * with the parent, so console text and the final status travel as messages of two kinds. The
 * parent prints the console text after the child has ended, and the way the child ended can
 * overrule the status it reported.
 */
#include "platform/host/script/JavaScriptCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/base/Host.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/pdf/Documents.h"
#include "platform/host/script/IsolatedRun.h"
#include "platform/host/script/ScriptEngine.h"

namespace host {
namespace {

constexpr char kConsoleMessage = 'C';
constexpr char kStatusMessage = 'S';

// What a script may print; the rest is dropped, so that a script printing in
// a loop cannot flood its host.
constexpr std::size_t kConsoleBudget = std::size_t{1} << 20;

// Room for MuPDF beside the script's heap.
constexpr std::uint64_t kDocumentAddressSpace = std::uint64_t{512} << 20;

void ToConsole(const std::string& text) {
    if (ScriptState().console) {
        ScriptState().console(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// A missing cabinet or entry gives empty text, not an error.
std::string TextParameter(const Cabinet* cabinet, std::string_view key) {
    const std::u16string* text = cabinet != nullptr ? cabinet->Get<std::u16string>(key) : nullptr;
    return text != nullptr ? Utf16ToUtf8(*text) : std::string();
}

const sdk::DocumentRecord* DocumentInput(const Cabinet* inputs) {
    const PointerValue* pointer = inputs != nullptr ? inputs->Get<PointerValue>("PDDoc") : nullptr;
    // The static_cast below checks nothing itself, so the pointer's own type tag has to match
    // first.
    if (pointer == nullptr || pointer->type() != "PDDoc") {
        return nullptr;
    }
    return static_cast<const sdk::DocumentRecord*>(pointer->pointer());
}

// Runs in the child: the script's console text and then its status go to
// the parent.
void RunInChild(const ScriptJob& job, const MessageSink& sink) {
    std::size_t printed = 0;
    const ConsoleOutput console = [&](std::string_view text) {
        if (printed < kConsoleBudget) {
            // Text that crosses the budget is cut: with 10 bytes left, a text of 25 sends its
            // first 10 and later texts are dropped.
            const std::string_view part = text.substr(0, kConsoleBudget - printed);
            printed += part.size();
            sink.Send(kConsoleMessage, part);
        }
    };
    // Stands when RunScriptJob throws, so a status message is sent in that case too.
    sdk::CommandStatus status = sdk::CommandStatus::Error;
    try {
        status = RunScriptJob(job, console);
    } catch (const std::exception& error) {
        console(std::string("JavaScript: ") + error.what());
    }
    // The status is sent as a single digit; Execute takes "2" for Done and leaves other digits as
    // Error.
    const char code = static_cast<char>('0' + static_cast<int>(status));
    sink.Send(kStatusMessage, std::string_view(&code, 1));
}

std::string EndText(ChildEnd end) {
    switch (end) {
        case ChildEnd::TimedOut:
            return "JavaScript: the script was stopped after its time limit";
        case ChildEnd::Crashed:
            return "JavaScript: the script engine ended abnormally";
        case ChildEnd::Flooded:
            return "JavaScript: the script was stopped for writing too much";
        // These two ends have no text of their own, and Execute prints nothing for an empty one.
        case ChildEnd::Failed:
        case ChildEnd::Finished:
            break;
    }
    return std::string();
}

}  // namespace

sdk::CommandStatus JavaScriptCommand::Execute(sdk::Command command) {
    const sdk::DocumentRecord* document = DocumentInput(command->Find(kInputsCabinet));
    if (document == nullptr) {
        ToConsole("JavaScript: the command has no document");
        return sdk::CommandStatus::Error;
    }
    ScriptSettings& settings = ScriptState();
    // With scripts switched off the command counts the skip and still reports Done.
    if (!settings.enabled) {
        ++settings.skipped;
        return sdk::CommandStatus::Done;
    }
    // Built before the fork: the child allocates as little as it can.
    const ScriptJob job{
        .documentPath = document->path(),
        .code = TextParameter(command->Find(kParamsCabinet), "ScriptCode"),
        .name = TextParameter(command->Find(kParamsCabinet), "ScriptName"),
        .heapLimit = settings.memoryLimit,
    };
    // The bound covers the script's heap and MuPDF together: a memoryLimit of 64 MiB allows 64 +
    // 512 = 576 MiB.
    const IsolationLimits limits{
        .wallTime = settings.timeLimit,
        .extraAddressSpace = settings.memoryLimit + kDocumentAddressSpace,
    };
    // Capturing the job by reference is enough, because RunIsolated returns after the child has
    // ended.
    const ChildOutcome outcome =
        RunIsolated(limits, [&job](const MessageSink& sink) { RunInChild(job, sink); });

    // Remains Error when no status message arrives, for instance because the child was killed
    // first.
    sdk::CommandStatus status = sdk::CommandStatus::Error;
    for (const ChildMessage& message : outcome.messages) {
        if (message.kind == kConsoleMessage) {
            ToConsole(message.text);
        } else if (message.kind == kStatusMessage && message.text == "2") {
            status = sdk::CommandStatus::Done;
        }
    }
    // The child may have reported Done and crashed afterwards, so its end outranks its message.
    if (outcome.end != ChildEnd::Finished) {
        status = sdk::CommandStatus::Error;
        if (const std::string text = EndText(outcome.end); !text.empty()) {
            ToConsole(text);
        }
    }
    return status;
}

}  // namespace host
