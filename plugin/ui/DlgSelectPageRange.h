// "Select Page Range": edits a copy of a rule's page range, all pages or
// first to last (numbers or references a document resolves later), and
// the odd or even subset. Used without a document: the current page cannot
// be chosen and no page count is shown.
//
// Control ids of the original template and the widgets that play them:
//   2009  allPagesRadio      2010  currentPageRadio   2011  pagesFromRadio
//   1042  firstEdit          1043  lastEdit           3000  pageCountLabel
//   1337  keywordsLink       1130  subsetCombo
//   1     okButton           2     cancelButton
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "plugin/model/PageRange.h"

namespace Ui {
class DlgSelectPageRange;
}

namespace lintel {

class CDlgSelectPageRange : public QDialog {
    Q_OBJECT

public:
    CDlgSelectPageRange(const CPageRange& range, QWidget* parent);
    ~CDlgSelectPageRange() override;

    void SetCaption(const QString& caption);
    // The range as edited; the caller takes it after the dialog was accepted.
    const CPageRange& Range() const { return range_; }

private:
    void FillControls();
    void UpdateEnabling();
    void OnOk();

    std::unique_ptr<Ui::DlgSelectPageRange> ui_;
    CPageRange range_;
};

}  // namespace lintel
