/*
 * Points the host's alert, console and progress hooks at one progress bar while the object lives,
 * and sets those hooks to null at its end.
 */
#include "platform/host/batch/TerminalRun.h"

#include <cstdio>
#include <string>

#include "platform/host/base/Host.h"

namespace host {

// monitor_ is initialised from progress_, so progress_ must stay declared first.
TerminalRun::TerminalRun(bool runScripts)
    : progress_(stderr), monitor_(progress_.active() ? &progress_.Monitor() : nullptr) {
    ScriptState().enabled = runScripts;
    ViewerState().alertNote = [this](const std::string& text) { progress_.PrintLine(text); };
    ScriptState().console = [this](const std::string& text) { progress_.PrintLine(text); };
    ViewerState().progressMonitor = monitor_;
}

TerminalRun::~TerminalRun() {
    progress_.Clear();
    ViewerState().progressMonitor = nullptr;
    ViewerState().alertNote = nullptr;
    ScriptState().console = nullptr;
}

}  // namespace host
