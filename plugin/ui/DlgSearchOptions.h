// "Search Options": the search options of one rule: the page area it
// searches (through "Select Area"), its font filter and its page range, each
// shown as a one-line summary. It works on a copy of the rule that the
// caller takes back after OK.
//
// Control ids of the original template and the widgets that play them:
//   1125 useAreaCheck       1126 editAreaButton
//   1127 leftLabel  1128 rightLabel  1129 topLabel  1130 bottomLabel
//   2027 fontSummaryLabel   2026 fontFilterButton
//   2030 pageRangeSummaryLabel  2029 pageRangeButton   1/2 buttonBox
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "plugin/model/TextSearchRule.h"

namespace Ui {
class DlgSearchOptions;
}

namespace lintel {

// A length in points as the area's summary lines show it: "%d pt / %d mm / %4.2f in".
QString PointsInThreeUnits(double points);

class CDlgSearchOptions : public QDialog {
    Q_OBJECT

public:
    CDlgSearchOptions(const CTextSearchRule& rule, QWidget* parent);
    ~CDlgSearchOptions() override;

    // The rule as edited; the caller takes it after the dialog was accepted.
    const CTextSearchRule& Rule() const { return rule_; }

    void accept() override;

private:
    void ShowArea();
    void ShowSummaries();
    void OnEditArea();
    void OnFontFilter();
    void OnPageRange();

    std::unique_ptr<Ui::DlgSearchOptions> ui_;
    CTextSearchRule rule_;
};

}  // namespace lintel
