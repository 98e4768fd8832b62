/*
 * Passes progress calls on to the host's table of callbacks, handing its data pointer back each
 * time. Without a monitor the calls do nothing.
 */
#include "plugin/host/HostProgressMonitor.h"

#include "plugin/host/HostServices.h"

namespace lintel {

CHostProgressMonitor::CHostProgressMonitor() {
    // If the host raises, the frame ends the error and monitor_ stays null, so the object is
    // simply silent.
    HostErrorFrame([this] { monitor_ = Host().view->GetDocProgressMonitor(); });
}

void CHostProgressMonitor::BeginOperation() {
    // Single callbacks may be null even when there is a monitor, so both are tested.
    if (monitor_ != nullptr && monitor_->BeginOperation != nullptr) {
        monitor_->BeginOperation(monitor_->data);
    }
}

void CHostProgressMonitor::EndOperation() {
    if (monitor_ != nullptr && monitor_->EndOperation != nullptr) {
        monitor_->EndOperation(monitor_->data);
    }
}

void CHostProgressMonitor::SetText(const std::string& text) {
    if (monitor_ != nullptr && monitor_->SetText != nullptr) {
        monitor_->SetText(monitor_->data, text.c_str());
    }
}

void CHostProgressMonitor::SetDuration(std::int32_t maximum) {
    // Stored before the test, so Duration answers without a monitor too.
    duration_ = maximum;
    if (monitor_ != nullptr && monitor_->SetDuration != nullptr) {
        monitor_->SetDuration(monitor_->data, maximum);
    }
}

void CHostProgressMonitor::SetCurrentValue(std::int32_t value) {
    if (monitor_ != nullptr && monitor_->SetCurrentValue != nullptr) {
        monitor_->SetCurrentValue(monitor_->data, value);
    }
}

}  // namespace lintel
