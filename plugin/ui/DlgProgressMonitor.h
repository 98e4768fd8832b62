// The progress dialog of a run in the window: what is being done, on which
// file, how far, and a Cancel. It is modeless; Cancel, Esc and the close box
// all hide it the way a dialog ends, and the hidden dialog is the run's
// signal to stop (CCustomMonitor::IsCancelled).
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/host/HostProgressMonitor.h"

namespace Ui {
class DlgProgressMonitor;
}

namespace lintel {

class CDlgProgressMonitor final : public QDialog {
    Q_OBJECT

public:
    // Controls by the numbers the module's other code knows them by:
    // titleLabel 1034, textLabel 1032, progressBar 1033, cancelButton 2.
    CDlgProgressMonitor();
    ~CDlgProgressMonitor() override;

    void SetTitle(const QString& title);
    void SetText(const QString& text);
    void SetRangeMaximum(std::int32_t maximum);
    std::int32_t RangeMaximum() const { return rangeMaximum_; }
    void SetPosition(std::int32_t position);

private:
    std::unique_ptr<Ui::DlgProgressMonitor> ui_;
    std::int32_t rangeMaximum_ = 100;
};

// Handles the events waiting for the module's windows, so that the progress
// dialog is drawn and its Cancel is heard while a run keeps the thread busy.
// Bounded, so that a flood of events cannot hold the run up.
void PumpMessages();

// The progress of a run shown in a CDlgProgressMonitor it owns. Each call
// does nothing while it has none.
class CCustomMonitor final : public CProgressMonitorWrapper {
public:
    void BeginOperation() override;
    void EndOperation() override;
    void SetText(const std::string& text) override;
    void SetTitle(const std::string& text) override;
    void SetDuration(std::int32_t maximum) override;
    std::int32_t Duration() const override;
    void SetCurrentValue(std::int32_t value) override;
    // True once the dialog is hidden (cancelled by the user); false without one.
    bool IsCancelled() override;

    // The dialog, for the one who shows it over a run; null without one.
    CDlgProgressMonitor* Dialog() const { return dialog_.get(); }

private:
    friend void CreateProgressDialog(CCustomMonitor& monitor);

    std::unique_ptr<CDlgProgressMonitor> dialog_;
};

// Gives the monitor a new, hidden dialog, destroying one it had.
void CreateProgressDialog(CCustomMonitor& monitor);

// From now on a run over input files shows the progress dialog while the
// host's window is up, and the host's monitor otherwise.
void ShowRunsInProgressDialog();

}  // namespace lintel
