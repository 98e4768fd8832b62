// "Processing Options": the options of a settings block that shape a run
// beyond its rules: the report and CSV, the special handling of files
// without matches (the no-match rule), a script run on every file, line
// ends in the page text, and the processing log, which it can also show
// and clear. It edits the caller's block, which takes the options only
// when the dialog is accepted.
//
// Control ids of the original template and the widgets that play them:
//   1087 appendCheck        1088 overwriteCheck
//   2006 csvCheck           2007 showResultsCheck
//   2004 noMatchCheck       2005 editRuleButton
//   1035 executeCodeCheck   2016 editScriptButton
//   2042 ignoreNewLinesCheck
//   2001 loggingCheck       2002 viewLogButton     2003 clearLogButton
//   1/2  buttonBox
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plugin/model/SearchSettings.h"
#include "plugin/model/TextSearchRule.h"

namespace Ui {
class DlgProcessingOptions;
}

namespace lintel {

// How a caller opens the options.
struct CProcessingOptionsMode {
    // A batch command's settings: its runs always append to one report and
    // show no results, so those three options are fixed.
    bool batch = false;
    // Whether "Ignore new lines..." is written back to CountLineEnds; the
    // rules dialog shows the box but leaves the option alone.
    bool editsLineEnds = true;
};

class CDlgProcessingOptions : public QDialog {
    Q_OBJECT

public:
    // Edits a copy of a rule and gives it back, or nothing when cancelled.
    using RuleEditor =
        std::function<std::optional<CTextSearchRule>(const CTextSearchRule& rule, QWidget* parent)>;
    // Shows the processing log file at path to the user.
    using LogViewer = std::function<void(const std::string& path)>;

    CDlgProcessingOptions(CSearchSettings& settings, QWidget* parent, CProcessingOptionsMode mode = {});
    ~CDlgProcessingOptions() override;

    // The editor "Edit Rule..." opens on the no-match rule; the no-match
    // rule dialog unless replaced.
    void SetRuleEditor(RuleEditor editor) { ruleEditor_ = std::move(editor); }
    // Replaces the desktop's viewer of "View Log".
    void SetLogViewer(LogViewer viewer) { logViewer_ = std::move(viewer); }

    // The edited copies, as OK will write them into the block.
    const CTextSearchRule& NoMatchRule() const { return noMatchRule_; }
    const std::u16string& FileCode() const { return fileCode_; }

    void accept() override;

private:
    void ShowOptions();
    void EnableControls();
    void OnEditRule();
    void OnEditScript();
    void OnViewLog();
    void OnClearLog();

    std::unique_ptr<Ui::DlgProcessingOptions> ui_;
    CSearchSettings& settings_;
    const CProcessingOptionsMode mode_;
    CTextSearchRule noMatchRule_;
    std::u16string fileCode_;
    RuleEditor ruleEditor_;
    LogViewer logViewer_;
};

}  // namespace lintel
