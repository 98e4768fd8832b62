/*
 * Turns lines of typed text into the rules of the caller's settings block. Next and Save List both
 * go through CheckAndApplyTerms, which tests every term before it replaces the rules; loading goes
 * the other way, from a file into the block and from its rules back into the text. The block is
 * shared by reference with the processing options dialog, so changes accepted there reach the
 * caller directly, while the search options go into a template rule held here.
 */
#include "plugin/ui/DlgSearchFiles.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>

#include <optional>
#include <string>

#include "plugin/base/RegularExpression.h"
#include "plugin/host/HostCabinet.h"
#include "plugin/host/HostServices.h"
#include "plugin/ui/DlgAddRegExpElement.h"
#include "plugin/ui/DlgProcessingOptions.h"
#include "plugin/ui/DlgSearchOptions.h"
#include "plugin/ui/HelpTopics.h"
#include "plugin/ui/Profile.h"
#include "ui_DlgSearchFiles.h"

namespace lintel {
namespace {

constexpr const char* kPlacementSection = "DlgSearchFiles";
constexpr const char* kPlacementKey = "WP";
constexpr const char* kSearchListFilter = "PDF Search List (*.search);;All Files (*)";
constexpr const char* kNoTerms = "Please enter at least one search term.";

// Every run of characters between line breaks; empty lines give none.
QStringList SplitTerms(const QString& text) {
    // The pattern takes a whole run of breaks as one separator, so only breaks at the start or end
    // of the text leave empty parts to skip: "\nfoo\r\n\r\nbar\n" gives "foo" and "bar". A line
    // holding only spaces still counts as a term.
    static const QRegularExpression lineBreaks("[\r\n]+");
    return text.split(lineBreaks, Qt::SkipEmptyParts);
}

}  // namespace

CDlgSearchFiles::CDlgSearchFiles(CSearchSettings& settings, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgSearchFiles>()), settings_(settings) {
    ui_->setupUi(this);
    // Needs the form set up first, because the menu bar takes its actions from the form and is
    // attached to the form's layout.
    MakeMenuBar();
    // Puts the defaults of CTermOptions on the check boxes, regular expressions on and the other
    // two off, until the caller sets its own.
    SetOptions(CTermOptions());
    connect(ui_->addPatternButton, &QPushButton::clicked, this, &CDlgSearchFiles::OnAddPattern);
    connect(ui_->optionsButton, &QPushButton::clicked, this, &CDlgSearchFiles::OnSearchOptions);
    connect(ui_->nextButton, &QPushButton::clicked, this, &CDlgSearchFiles::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &CDlgSearchFiles::reject);
    connect(ui_->saveListAction, &QAction::triggered, this, &CDlgSearchFiles::OnSaveList);
    connect(ui_->loadListAction, &QAction::triggered, this, &CDlgSearchFiles::OnLoadList);
    connect(ui_->searchOptionsAction, &QAction::triggered, this, &CDlgSearchFiles::OnSearchOptions);
    connect(ui_->processingOptionsAction, &QAction::triggered, this, &CDlgSearchFiles::OnProcessingOptions);
    connect(ui_->helpAction, &QAction::triggered, this, [] { OpenHelpTopic("SearchFiles.htm"); });
    RestorePlacement();
}

CDlgSearchFiles::~CDlgSearchFiles() = default;

void CDlgSearchFiles::MakeMenuBar() {
    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu("&File");
    file->addAction(ui_->saveListAction);
    file->addAction(ui_->loadListAction);
    QMenu* settingsMenu = menuBar_->addMenu("&Settings");
    settingsMenu->addAction(ui_->searchOptionsAction);
    settingsMenu->addAction(ui_->processingOptionsAction);
    QMenu* help = menuBar_->addMenu("&Help");
    help->addAction(ui_->helpAction);
    layout()->setMenuBar(menuBar_);
}

void CDlgSearchFiles::RestorePlacement() {
    const QByteArray placement = CProfile().GetBytes(kPlacementSection, kPlacementKey);
    // Nothing is stored before the dialog has been closed once; the window then opens at its
    // default place.
    if (!placement.isEmpty()) {
        restoreGeometry(placement);
    }
}

void CDlgSearchFiles::SetTerms(const QString& terms) {
    QString lines = terms;
    // Terms() gives lines separated by line feeds, so text that comes in with CR LF pairs is
    // brought to the same form here.
    lines.replace("\r\n", "\n");
    ui_->termsEdit->setPlainText(lines);
}

QString CDlgSearchFiles::Terms() const {
    return ui_->termsEdit->toPlainText();
}

void CDlgSearchFiles::SetOptions(const CTermOptions& options) {
    ui_->useRegExpCheck->setChecked(options.useRegExp);
    ui_->matchCaseCheck->setChecked(options.matchCase);
    ui_->wholeWordsCheck->setChecked(options.wholeWords);
}

CTermOptions CDlgSearchFiles::Options() const {
    return {.useRegExp = ui_->useRegExpCheck->isChecked(),
            .matchCase = ui_->matchCaseCheck->isChecked(),
            .wholeWords = ui_->wholeWordsCheck->isChecked()};
}

// When the check fails the dialog stays open with the text untouched, so the user can correct the
// term just named.
void CDlgSearchFiles::accept() {
    if (CheckAndApplyTerms()) {
        QDialog::accept();
    }
}

// QDialog's accept and reject both end in done, so saving here covers OK, Cancel and Esc alike.
// The geometry is taken before the base class hides the window.
void CDlgSearchFiles::done(int result) {
    // Not worth a message: the placement only saves the user moving the window again.
    (void)CProfile().WriteBytes(kPlacementSection, kPlacementKey, saveGeometry());
    QDialog::done(result);
}

// Works in two passes, so that a bad term anywhere in the list leaves the block's rules as they
// were: first all terms are compiled, and only then are the old rules dropped and new ones built.
bool CDlgSearchFiles::CheckAndApplyTerms() {
    const QString text = Terms();
    const QStringList terms = SplitTerms(text);
    if (terms.isEmpty()) {
        HostAlertNote(kNoTerms);
        return false;
    }
    // Every term must compile as a pattern even while the terms are taken
    // literally, so that a kept list stays usable when the option is
    // switched on later.
    for (const QString& term : terms) {
        CRegularExpression pattern;
        if (!pattern.Compile(term.toStdU16String())) {
            HostAlertNote("Invalid search pattern: " + term.toStdString());
            return false;
        }
    }
    const CTermOptions options = Options();
    settings_.Rules.clear();
    // The builder receives the whole text and not the list split above, so a change to SplitTerms
    // alone would alter what is checked but not what is built.
    BuildRulesFromTerms(settings_, text.toStdU16String(), options.useRegExp, options.matchCase,
                        options.wholeWords);
    return true;
}

void CDlgSearchFiles::OnAddPattern() {
    CDlgAddRegExpElement catalogue(this);
    if (catalogue.exec() != QDialog::Accepted) {
        return;
    }
    // Through the edit's own cursor, as one edit block of its own, so that
    // Undo takes the insertion back and nothing typed before it.
    QTextCursor cursor = ui_->termsEdit->textCursor();
    cursor.beginEditBlock();
    // insertText replaces the selection if there is one; otherwise the pattern goes in at the
    // cursor.
    cursor.insertText(catalogue.Result());
    cursor.endEditBlock();
    ui_->termsEdit->setFocus();
}

void CDlgSearchFiles::OnSearchOptions() {
    CDlgSearchOptions options(ruleTemplate_, this);
    if (options.exec() == QDialog::Accepted) {
        ruleTemplate_ = options.Rule();
    }
}

void CDlgSearchFiles::OnProcessingOptions() {
    // The result of exec() is not needed, since the options dialog writes into settings_ itself
    // when accepted. Those changes stay even if this dialog is cancelled afterwards.
    CDlgProcessingOptions options(settings_, this, {.batch = batchMode_, .editsLineEnds = true});
    options.exec();
}

void CDlgSearchFiles::OnSaveList() {
    // The file is written from settings_ and not from the edit box, so the rules must match the
    // text first. They stay rebuilt even if the user then cancels the file chooser.
    if (!CheckAndApplyTerms()) {
        return;
    }
    const QString chosen = files_.saveFile(this, {.caption = "Save Search List",
                                                  .proposed = "Search List",
                                                  .filter = kSearchListFilter,
                                                  .defaultSuffix = "search"});
    if (chosen.isEmpty()) {
        return;
    }
    if (!WriteSettingsFile(settings_, chosen.toStdString())) {
        HostAlertNote("Error saving the search list to file.");
    }
}

void CDlgSearchFiles::OnLoadList() {
    const QString chosen = files_.openFile(this, {.caption = "Load Search List",
                                                  .proposed = QString(),
                                                  .filter = kSearchListFilter,
                                                  .defaultSuffix = QString()});
    if (chosen.isEmpty()) {
        return;
    }
    const std::optional<CCabinet> cabinet = ReadSettingsFile(chosen.toStdString());
    // The test for a value must come first, as the cabinet is dereferenced in the second half. On
    // either failure the edit box keeps its text.
    if (!cabinet.has_value() || !settings_.LoadFromCabinet(cabinet->Ref())) {
        HostAlertNote("An error occured while trying to read settings from selected file.");
        return;
    }
    QString terms;
    for (const CTextSearchRule& rule : settings_.Rules) {
        // Each expression ends in a line feed, so rules "foo" and "bar" give "foo\nbar\n";
        // SplitTerms skips the empty part after the last one.
        terms += QString::fromStdU16String(rule.RegExp) + "\n";
    }
    SetTerms(terms);
}

}  // namespace lintel
