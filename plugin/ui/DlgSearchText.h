// "Search and Copy PDF Files": the rules of a search settings block in a
// list of six columns, edited in place: add, edit (also by renaming a rule's
// expression in the list), move, sort in natural order, find, delete; the
// report settings; the processing options; the block saved to and loaded
// from settings files, or reset. Every rule change goes straight into the
// caller's block; closing by either button writes the report settings back.
//
// Control ids of the original template and the widgets that play them:
//   1082 helpButton      1080 reportEdit        1043 browseButton
//   1094 createReportCheck   1142 addRuleButton  1031 editButton
//   1028 moveUpButton    1029 moveDownButton    1026 sortAscendingButton
//   1027 sortDescendingButton  1030 deleteButton  1025 deleteAllButton
//   2009 findEdit        1032 findNextButton    2017 resetButton
//   2000 optionsButton   1079 rulesList         1058 saveButton
//   1060 loadButton      1020 exportButton      1059 importButton
//   1 nextButton         2 cancelButton
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "plugin/model/SearchSettings.h"
#include "plugin/ui/FileQuestions.h"

class QTreeWidgetItem;

namespace Ui {
class DlgSearchText;
}

namespace lintel {

class CDlgSearchText : public QDialog {
    Q_OBJECT

public:
    // settings must outlive the dialog.
    CDlgSearchText(CSearchSettings& settings, QWidget* parent);
    ~CDlgSearchText() override;

    // Where the dialog's file choosers come from; the desktop's by default.
    void SetFileQuestions(CFileQuestions questions) { files_ = std::move(questions); }

    // "Next >>": refuses an empty rule list.
    void accept() override;
    void reject() override;

private:
    void SetUpList();
    void SetUpIcons();
    void FillList();
    void UpdateButtons();
    // The selected row, -1 without one.
    int SelectedRow() const;
    void SelectRow(int row);
    void ReadControls();
    void Commit();

    void OnAddRule();
    void OnEditRule();
    void OnRenamed(QTreeWidgetItem* item, int column);
    void OnMove(int step);
    void OnSort(bool ascending);
    void OnDelete();
    void OnDeleteAll();
    void OnFind();
    void OnReset();
    void OnOptions();
    void OnBrowse();
    void OnSaveSettings();
    void OnLoadSettings();
    void OnExportTerms();
    void OnImportTerms();

    std::unique_ptr<Ui::DlgSearchText> ui_;
    CSearchSettings& settings_;
    CFileQuestions files_ = CFileQuestions::Desktop();
    bool createReport_ = false;
    QString reportPath_;
    bool filling_ = false;
};

}  // namespace lintel
