/*
 * Edits the processing options of a search. Check boxes hold the simple options while the dialog
 * is open, and noMatchRule_ and fileCode_ are working copies for the two nested editors; accept()
 * writes all of them to settings_ together, so cancelling drops the edits. The mode fixes some
 * options for batch use and decides whether the line-end option is saved.
 */
#include "plugin/ui/DlgProcessingOptions.h"

#include <QCheckBox>
#include <QPushButton>

#include "plugin/processing/LintelApp.h"
#include "plugin/processing/ProcessingLog.h"
#include "plugin/ui/DlgJavaScriptCode.h"
#include "plugin/ui/DlgProcessingRule.h"
#include "ui_DlgProcessingOptions.h"

namespace lintel {

CDlgProcessingOptions::CDlgProcessingOptions(CSearchSettings& settings, QWidget* parent,
                                             CProcessingOptionsMode mode)
    : QDialog(parent),
      ui_(std::make_unique<Ui::DlgProcessingOptions>()),
      settings_(settings),
      mode_(mode),
      noMatchRule_(settings.NoMatchRule),
      fileCode_(settings.FileCode),
      ruleEditor_([](const CTextSearchRule& rule, QWidget* parent) -> std::optional<CTextSearchRule> {
          // The default rule editor runs a modal dialog on the rule it is given; no value means it
          // was cancelled, and OnEditRule then keeps the rule it had.
          CDlgProcessingRule editor(rule, parent);
          if (editor.exec() != QDialog::Accepted) {
              return std::nullopt;
          }
          return editor.Rule();
      }),
      logViewer_([](const std::string& path) { ViewLog(path); }) {
    ui_->setupUi(this);
    // The boxes are set first because EnableControls reads them; with the signals connected
    // afterwards, it runs once here and then on each toggle.
    ShowOptions();
    EnableControls();
    for (QCheckBox* check :
         {ui_->noMatchCheck, ui_->executeCodeCheck, ui_->appendCheck, ui_->overwriteCheck}) {
        connect(check, &QCheckBox::toggled, this, &CDlgProcessingOptions::EnableControls);
    }
    connect(ui_->editRuleButton, &QPushButton::clicked, this, &CDlgProcessingOptions::OnEditRule);
    connect(ui_->editScriptButton, &QPushButton::clicked, this, &CDlgProcessingOptions::OnEditScript);
    connect(ui_->viewLogButton, &QPushButton::clicked, this, &CDlgProcessingOptions::OnViewLog);
    connect(ui_->clearLogButton, &QPushButton::clicked, this, &CDlgProcessingOptions::OnClearLog);
}

CDlgProcessingOptions::~CDlgProcessingOptions() = default;

// Batch mode shows append as checked, and overwrite and show results as unchecked, whatever the
// settings say. accept() reads the boxes, so these values are also what gets saved.
void CDlgProcessingOptions::ShowOptions() {
    const bool batch = mode_.batch;
    ui_->appendCheck->setChecked(batch || settings_.AppendReport);
    ui_->overwriteCheck->setChecked(!batch && settings_.OverwriteReport);
    ui_->csvCheck->setChecked(settings_.CreateCSV);
    ui_->showResultsCheck->setChecked(!batch && settings_.ShowResults);
    ui_->noMatchCheck->setChecked(settings_.UseNoMatchRule);
    ui_->executeCodeCheck->setChecked(settings_.ExecuteFileCode);
    ui_->ignoreNewLinesCheck->setChecked(!settings_.CountLineEnds);
    ui_->loggingCheck->setChecked(settings_.EnableLogging);
}

void CDlgProcessingOptions::EnableControls() {
    // This dialog has no box for CreateReport, so its value comes from the settings; without a
    // report, the append, overwrite and CSV boxes are all disabled.
    const bool report = settings_.CreateReport;
    const bool batch = mode_.batch;
    ui_->editRuleButton->setEnabled(ui_->noMatchCheck->isChecked());
    ui_->appendCheck->setEnabled(report && !batch);
    ui_->csvCheck->setEnabled(report);
    // Overwriting is offered only while appending is unchecked, which is why toggling the append
    // box has to run this again.
    ui_->overwriteCheck->setEnabled(report && !batch && !ui_->appendCheck->isChecked());
    ui_->showResultsCheck->setEnabled(!batch);
    ui_->editScriptButton->setEnabled(ui_->executeCodeCheck->isChecked());
}

void CDlgProcessingOptions::OnEditRule() {
    if (std::optional<CTextSearchRule> edited = ruleEditor_(noMatchRule_, this)) {
        noMatchRule_ = std::move(*edited);
    }
}

void CDlgProcessingOptions::OnEditScript() {
    CDlgJavaScriptCode dialog(fileCode_, this);
    if (dialog.exec() == QDialog::Accepted) {
        fileCode_ = dialog.Code();
    }
}

void CDlgProcessingOptions::OnViewLog() {
    logViewer_(TheApp().LogFile());
}

// Acts at once on the log file, unlike the options: cancelling the dialog does not bring the old
// log back.
void CDlgProcessingOptions::OnClearLog() {
    ClearLog(TheApp().LogFile());
}

void CDlgProcessingOptions::accept() {
    settings_.AppendReport = ui_->appendCheck->isChecked();
    settings_.OverwriteReport = ui_->overwriteCheck->isChecked();
    settings_.CreateCSV = ui_->csvCheck->isChecked();
    settings_.ShowResults = ui_->showResultsCheck->isChecked();
    settings_.UseNoMatchRule = ui_->noMatchCheck->isChecked();
    settings_.NoMatchRule = noMatchRule_;
    settings_.ExecuteFileCode = ui_->executeCodeCheck->isChecked();
    settings_.FileCode = fileCode_;
    // The box shows the opposite of CountLineEnds, hence the negation here and in ShowOptions.
    // When the mode does not edit line ends, the setting keeps its value whatever the box shows.
    if (mode_.editsLineEnds) {
        settings_.CountLineEnds = !ui_->ignoreNewLinesCheck->isChecked();
    }
    settings_.EnableLogging = ui_->loggingCheck->isChecked();
    QDialog::accept();
}

}  // namespace lintel
