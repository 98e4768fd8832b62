// "Processing Rule": the actions of the rule applied to documents in which
// no rule matched — the script it runs and the folder it copies them into.
// The rule's expression, matching and search options are left as they came.
// It edits a copy of the rule; Rule() gives the rule as of the last OK, the
// one given while the dialog was not accepted.
//
// Control ids of the original template and the widgets that play them:
//   1035 executeCodeCheck   1085 scriptingLink   1083 actionCodeEdit
//   1090 copyFileCheck      1091 folderEdit      1092 browseButton
//   1093 prefixEdit         1094 suffixEdit      1020 helpButton
//   1 okButton              2 cancelButton
#pragma once

#include <QDialog>

#include <memory>

#include "plugin/model/TextSearchRule.h"
#include "plugin/ui/RuleActionControls.h"

namespace Ui {
class DlgProcessingRule;
}

namespace lintel {

class CDlgProcessingRule : public QDialog {
    Q_OBJECT

public:
    CDlgProcessingRule(const CTextSearchRule& rule, QWidget* parent);
    ~CDlgProcessingRule() override;

    const CTextSearchRule& Rule() const { return accepted_; }

    void accept() override;

private:
    std::unique_ptr<Ui::DlgProcessingRule> ui_;
    CTextSearchRule rule_;
    CTextSearchRule accepted_;
    CRuleActionControls actions_;
};

}  // namespace lintel
