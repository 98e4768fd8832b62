// What a run reports its progress to, and asks whether the user cancelled;
// the host's progress monitor behind it, when the host offers one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdk/ProgressMonitor.h"

namespace lintel {

class CProgressMonitorWrapper {
public:
    virtual ~CProgressMonitorWrapper() = default;

    virtual void BeginOperation() = 0;
    virtual void EndOperation() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetTitle(const std::string& text) = 0;
    virtual void SetDuration(std::int32_t maximum) = 0;
    virtual std::int32_t Duration() const = 0;
    virtual void SetCurrentValue(std::int32_t value) = 0;
    virtual bool IsCancelled() = 0;
};

// A monitor that shows nothing and is never cancelled.
class CSilentMonitor final : public CProgressMonitorWrapper {
public:
    void BeginOperation() override {}
    void EndOperation() override {}
    void SetText(const std::string&) override {}
    void SetTitle(const std::string&) override {}
    void SetDuration(std::int32_t maximum) override { duration_ = maximum; }
    std::int32_t Duration() const override { return duration_; }
    void SetCurrentValue(std::int32_t) override {}
    bool IsCancelled() override { return false; }

private:
    std::int32_t duration_ = 0;
};

// The progress monitor the host offers for documents (on the command line,
// a progress bar). It cannot be cancelled. Without one it shows nothing.
class CHostProgressMonitor final : public CProgressMonitorWrapper {
public:
    // The host's monitor, asked for once (may be none).
    CHostProgressMonitor();
    explicit CHostProgressMonitor(const sdk::ProgressMonitor* monitor) : monitor_(monitor) {}

    // Whether the host offered a monitor, so that showing progress may be
    // worth its cost.
    bool IsShown() const { return monitor_ != nullptr; }

    void BeginOperation() override;
    void EndOperation() override;
    void SetText(const std::string& text) override;
    // The host's monitor has one line of text; the title does not change it.
    void SetTitle(const std::string&) override {}
    void SetDuration(std::int32_t maximum) override;
    std::int32_t Duration() const override { return duration_; }
    void SetCurrentValue(std::int32_t value) override;
    bool IsCancelled() override { return false; }

private:
    const sdk::ProgressMonitor* monitor_ = nullptr;
    std::int32_t duration_ = 0;
};

}  // namespace lintel
