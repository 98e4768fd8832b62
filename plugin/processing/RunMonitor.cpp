/*
 * Hands out the progress monitor for a run, made by a replaceable factory held in one
 * function-local static, or the host's while that is empty.
 */
#include "plugin/processing/RunMonitor.h"

#include <utility>

namespace lintel {
namespace {

RunMonitorFactory& Factory() {
    static RunMonitorFactory factory;
    return factory;
}

}  // namespace

void SetRunMonitorFactory(RunMonitorFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<CProgressMonitorWrapper> MakeRunMonitor() {
    if (Factory()) {
        return Factory()();
    }
    return std::make_unique<CHostProgressMonitor>();
}

}  // namespace lintel
