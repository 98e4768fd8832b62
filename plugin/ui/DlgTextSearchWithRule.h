// "Text Search Rule": the whole of one search rule — its expression and
// matching options, its description, its search options (summed up on three
// lines and edited in "Search Options"), and what is done with each document
// it matches. It edits a copy of the rule; Rule() gives the rule as of the
// last OK, the one given while the dialog was not accepted.
//
// Control ids of the original template and the widgets that play them:
//   1089 findEdit           1286 expressionHelpButton  1142 addSearchItemButton
//   1067 useRegExpCheck     1068 matchCaseCheck        1069 wholeWordsCheck
//   2008 stopSearchCheck    1084 descriptionEdit       2036 editOptionsButton
//   1127 pageRangeLabel     1128 areaLabel             1129 fontFilterLabel
//   1130 spareLabel         1035 executeCodeCheck      1085 scriptingLink
//   1083 actionCodeEdit     1090 copyFileCheck         1091 folderEdit
//   1092 browseButton       1093 prefixEdit            1094 suffixEdit
//   1020 helpButton         1 okButton                 2 cancelButton
#pragma once

#include <QDialog>

#include <memory>

#include "plugin/model/TextSearchRule.h"
#include "plugin/ui/RuleActionControls.h"

namespace Ui {
class DlgTextSearchWithRule;
}

namespace lintel {

class CDlgTextSearchWithRule : public QDialog {
    Q_OBJECT

public:
    CDlgTextSearchWithRule(const CTextSearchRule& rule, QWidget* parent);
    ~CDlgTextSearchWithRule() override;

    const CTextSearchRule& Rule() const { return accepted_; }

    void accept() override;

private:
    void ShowRule();
    void ShowSearchOptions();
    void OnAddSearchItem();
    void OnEditSearchOptions();

    std::unique_ptr<Ui::DlgTextSearchWithRule> ui_;
    CTextSearchRule rule_;
    CTextSearchRule accepted_;
    CRuleActionControls actions_;
};

}  // namespace lintel
