// What a run over input files shows its progress on. The host's progress
// monitor (on the command line, its progress bar) unless the dialogs have
// put their own in its place: they show the progress dialog, with its
// Cancel, whenever the host's window is up.
#pragma once

#include <functional>
#include <memory>

#include "plugin/host/HostProgressMonitor.h"

namespace lintel {

using RunMonitorFactory = std::function<std::unique_ptr<CProgressMonitorWrapper>()>;

// Null puts the host's monitor back.
void SetRunMonitorFactory(RunMonitorFactory factory);
// The monitor for a run about to start.
std::unique_ptr<CProgressMonitorWrapper> MakeRunMonitor();

}  // namespace lintel
