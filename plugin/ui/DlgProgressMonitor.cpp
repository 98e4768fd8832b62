/*
 * Shows a run's progress in a modeless window while the run itself occupies the thread. The
 * monitor forwards each call to its dialog and then handles waiting events, since no event loop
 * runs in between to draw the window or deliver a click. Cancelling needs no flag: the window's
 * visibility is the state, so a run must call BeginOperation before it asks IsCancelled.
 */
#include "plugin/ui/DlgProgressMonitor.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "plugin/processing/RunMonitor.h"
#include "plugin/ui/DialogHost.h"
#include "ui_DlgProgressMonitor.h"

namespace lintel {
namespace {

// Long enough to draw the dialog and take a click, short enough that a
// run never waits on the window.
constexpr int kPumpMilliseconds = 20;

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CDlgProgressMonitor::CDlgProgressMonitor() : ui_(std::make_unique<Ui::DlgProgressMonitor>()) {
    ui_->setupUi(this);
    setModal(false);
    SetTitle("Processing...");
    SetRangeMaximum(100);
    SetPosition(1);
}

CDlgProgressMonitor::~CDlgProgressMonitor() = default;

void CDlgProgressMonitor::SetTitle(const QString& title) {
    ui_->titleLabel->setText(title);
}

void CDlgProgressMonitor::SetText(const QString& text) {
    ui_->textLabel->setText(text);
}

// The maximum is kept beside the bar because RangeMaximum(), and through it the monitor's
// Duration(), answers from the field.
void CDlgProgressMonitor::SetRangeMaximum(std::int32_t maximum) {
    rangeMaximum_ = maximum;
    ui_->progressBar->setRange(0, maximum);
}

void CDlgProgressMonitor::SetPosition(std::int32_t position) {
    ui_->progressBar->setValue(position);
}

void PumpMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpMilliseconds);
}

void CCustomMonitor::BeginOperation() {
    if (dialog_) {
        dialog_->show();
        PumpMessages();
    }
}

void CCustomMonitor::EndOperation() {
    if (dialog_) {
        dialog_->hide();
    }
}

void CCustomMonitor::SetText(const std::string& text) {
    if (dialog_) {
        dialog_->SetText(FromUtf8(text));
        PumpMessages();
    }
}

void CCustomMonitor::SetTitle(const std::string& text) {
    if (dialog_) {
        dialog_->SetTitle(FromUtf8(text));
        PumpMessages();
    }
}

void CCustomMonitor::SetDuration(std::int32_t maximum) {
    if (dialog_) {
        dialog_->SetRangeMaximum(maximum);
        PumpMessages();
    }
}

std::int32_t CCustomMonitor::Duration() const {
    return dialog_ ? dialog_->RangeMaximum() : 0;
}

void CCustomMonitor::SetCurrentValue(std::int32_t value) {
    if (dialog_) {
        dialog_->SetPosition(value);
        PumpMessages();
    }
}

// Events are handled before the visibility is read, so a click on Cancel still in the queue counts
// at once. A dialog not yet shown, or hidden by EndOperation, also reads as cancelled.
bool CCustomMonitor::IsCancelled() {
    if (!dialog_) {
        return false;
    }
    PumpMessages();
    return !dialog_->isVisible();
}

// The old dialog is destroyed before the new one is built, so the monitor never owns two.
void CreateProgressDialog(CCustomMonitor& monitor) {
    monitor.dialog_.reset();
    monitor.dialog_ = std::make_unique<CDlgProgressMonitor>();
    monitor.dialog_->SetText(QString());
    PumpMessages();
    monitor.dialog_->hide();
}

void ShowRunsInProgressDialog() {
    // The check sits inside the factory, so it is made each time a monitor is asked for and not
    // once at registration.
    SetRunMonitorFactory([]() -> std::unique_ptr<CProgressMonitorWrapper> {
        if (!DialogsCanBeShown() || DialogParent() == nullptr) {
            return std::make_unique<CHostProgressMonitor>();
        }
        auto monitor = std::make_unique<CCustomMonitor>();
        CreateProgressDialog(*monitor);
        return monitor;
    });
}

}  // namespace lintel
