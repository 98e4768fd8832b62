// "Search Results": the modeless list of every match of the last run, over
// the host's window. A click on a row shows the match in its document; the
// four buttons bookmark it or highlight it in yellow, red or green; the
// menu and the two links save the report, export the matches, copy the
// documents that matched and set how matches are shown. The list keeps its
// own copy of the records; the saving commands read the run's block as it
// is when they run.
//
// Control ids of the original template and the widgets that play them:
//   1070 totalLabel     2014 bookmarkButton   2015 yellowButton
//   2018 redButton      2019 greenButton      2020 hintLabel
//   2010 resultsList    2011 reportLink       2012 exportLink
//   2 closeButton
//   32771 saveReportAction   32781 exportSpreadsheetAction
//   32782 copyFilesAction    32780 viewSettingsAction   32772 helpAction
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdk/ViewerTable.h"
#include "plugin/model/FindTextEntry.h"
#include "plugin/model/SearchSettings.h"
#include "plugin/ui/DisplaySettings.h"
#include "plugin/ui/FileQuestions.h"

class QMenuBar;

namespace Ui {
class DlgSearchResultsAction;
}

namespace lintel {

class CResultsModel;

class CDlgSearchResultsAction : public QDialog {
    Q_OBJECT

public:
    // settings must outlive the dialog; "Save Search Report..." sets its
    // ReportFile. reportPath and csvPath are the files the run wrote, or
    // empty: their links then save or export instead of opening them.
    CDlgSearchResultsAction(CSearchSettings& settings, std::string reportPath, std::string csvPath,
                            QWidget* parent);
    // Keeps the window's placement for the next list.
    ~CDlgSearchResultsAction() override;

    // How matches are shown: read from the profile as the dialog opens,
    // changed by "View Settings...".
    const CDisplayOptions& DisplayOptions() const { return display_; }

    // Where the dialog's file choosers come from; the desktop's by default.
    void SetFileQuestions(CFileQuestions questions) { files_ = std::move(questions); }

private:
    void MakeMenuBar();
    void SetUpButtons();
    void SetUpList();
    void SetUpLinks();
    void RestorePlacement();

    // The record of the selected row; null without a selection.
    const CFindTextEntryW* SelectedRecord() const;
    // Shows the selected record's match as the display options say: its
    // document's view, or null without a selection or without the file.
    sdk::DocView ShowSelected();
    void BringDocumentWindowToFront();

    void OnRowClicked();
    void OnHighlight(std::uint32_t colour);
    void OnBookmark();
    void OnReportLink();
    void OnExportLink();
    void OnSaveReport();
    void OnExport();
    void OnCopyFiles();
    void OnViewSettings();

    std::unique_ptr<Ui::DlgSearchResultsAction> ui_;
    QMenuBar* menuBar_ = nullptr;
    CResultsModel* model_ = nullptr;
    CSearchSettings& settings_;
    std::string reportPath_;
    std::string csvPath_;
    CDisplayOptions display_;
    CFileQuestions files_ = CFileQuestions::Desktop();
};

}  // namespace lintel
