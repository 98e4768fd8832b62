// "Search PDF Files": search terms typed one per line, three options that
// apply to every term, and a template rule whose search options (area, font
// filter, page range) every term's rule takes. "Next>>" checks that every
// term compiles and rebuilds the caller's rules from the terms. Its menu
// saves and loads search lists (whole settings blocks) and opens the search
// and processing options.
//
// Control ids of the original template and the widgets that play them:
//   2023 promptLabel     2028 addPatternButton   1083 termsEdit
//   2024 useRegExpCheck  2025 matchCaseCheck     2035 wholeWordsCheck
//   2000 optionsButton   1 nextButton            2 cancelButton
//   32776 saveListAction     32777 loadListAction
//   32779 searchOptionsAction  32778 processingOptionsAction  32772 helpAction
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "plugin/model/SearchSettings.h"
#include "plugin/model/TextSearchRule.h"
#include "plugin/ui/FileQuestions.h"

class QMenuBar;

namespace Ui {
class DlgSearchFiles;
}

namespace lintel {

// The options every term's rule gets.
struct CTermOptions {
    bool useRegExp = true;
    bool matchCase = false;
    bool wholeWords = false;

    bool operator==(const CTermOptions&) const = default;
};

class CDlgSearchFiles : public QDialog {
    Q_OBJECT

public:
    // settings must outlive the dialog; its rules are rebuilt from the terms.
    CDlgSearchFiles(CSearchSettings& settings, QWidget* parent);
    ~CDlgSearchFiles() override;

    // What the caller gives before showing the dialog and reads back after OK.
    void SetTerms(const QString& terms);
    // Lines separated by line feeds.
    QString Terms() const;
    void SetOptions(const CTermOptions& options);
    CTermOptions Options() const;
    void SetRuleTemplate(const CTextSearchRule& rule) { ruleTemplate_ = rule; }
    const CTextSearchRule& RuleTemplate() const { return ruleTemplate_; }
    // A batch command's settings: passed on to the processing options.
    void SetBatchMode(bool batch) { batchMode_ = batch; }

    // Where the dialog's file choosers come from; the desktop's by default.
    void SetFileQuestions(CFileQuestions questions) { files_ = std::move(questions); }

    // "Next>>": closes only when every term compiles.
    void accept() override;
    // Every ending keeps the window's placement.
    void done(int result) override;

private:
    void MakeMenuBar();
    void RestorePlacement();
    // Checks the terms and rebuilds the block's rules from them; false
    // (after saying why) when a term is missing or does not compile.
    bool CheckAndApplyTerms();

    void OnAddPattern();
    void OnSearchOptions();
    void OnProcessingOptions();
    void OnSaveList();
    void OnLoadList();

    std::unique_ptr<Ui::DlgSearchFiles> ui_;
    QMenuBar* menuBar_ = nullptr;
    CSearchSettings& settings_;
    CTextSearchRule ruleTemplate_;
    bool batchMode_ = false;
    CFileQuestions files_ = CFileQuestions::Desktop();
};

}  // namespace lintel
