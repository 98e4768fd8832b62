/*
 * Edits a search rule on a working copy, rule_, and passes it to accepted_ only when accept has
 * got through its checks, so cancelling leaves accepted_ as given. The check boxes and texts stay
 * in the widgets until accept reads them, while the page range, area and font filter go into rule_
 * as soon as the options dialog is confirmed. The action widgets are handled by actions_, which is
 * shown and stored together with the rest.
 */
#include "plugin/ui/DlgTextSearchWithRule.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "plugin/base/RegularExpression.h"
#include "plugin/host/HostServices.h"
#include "plugin/ui/DlgAddRegExpElement.h"
#include "plugin/ui/DlgSearchOptions.h"
#include "plugin/ui/HelpTopics.h"
#include "ui_DlgTextSearchWithRule.h"

namespace lintel {
namespace {

constexpr const char* kInvalidExpression =
    "Invalid search expression specified. Please check expression syntax.";
constexpr const char* kExpressionsTopic = "RegularExpressions.htm";
constexpr const char* kRuleTopic = "TextSearchRule.htm";

// Lets the form be built inside the constructor's initialiser list: actions_ is made there from
// the form's widgets, so they must exist before the constructor's body runs.
std::unique_ptr<Ui::DlgTextSearchWithRule> SetUpForm(QDialog& dialog) {
    auto form = std::make_unique<Ui::DlgTextSearchWithRule>();
    form->setupUi(&dialog);
    return form;
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Members are initialised in the order of their declaration, whatever the order written here, so
// ui_ and rule_ must stay declared ahead of actions_.
CDlgTextSearchWithRule::CDlgTextSearchWithRule(const CTextSearchRule& rule, QWidget* parent)
    : QDialog(parent),
      ui_(SetUpForm(*this)),
      rule_(rule),
      accepted_(rule),
      actions_(RuleActionWidgetsOf(*ui_), rule_, *this) {
    connect(ui_->addSearchItemButton, &QPushButton::clicked, this, &CDlgTextSearchWithRule::OnAddSearchItem);
    connect(ui_->editOptionsButton, &QPushButton::clicked, this,
            &CDlgTextSearchWithRule::OnEditSearchOptions);
    connect(ui_->expressionHelpButton, &QPushButton::clicked, this, [] { OpenHelpTopic(kExpressionsTopic); });
    connect(ui_->helpButton, &QPushButton::clicked, this, [] { OpenHelpTopic(kRuleTopic); });
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgTextSearchWithRule::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ShowRule();
}

CDlgTextSearchWithRule::~CDlgTextSearchWithRule() = default;

void CDlgTextSearchWithRule::ShowRule() {
    ui_->useRegExpCheck->setChecked(rule_.UseRegExp);
    ui_->matchCaseCheck->setChecked(rule_.MatchCase);
    ui_->wholeWordsCheck->setChecked(rule_.WholeWords);
    ui_->stopSearchCheck->setChecked(rule_.StopSearchOnMatch);
    ui_->findEdit->setText(QString::fromStdU16String(rule_.RegExp));
    ui_->descriptionEdit->setText(QString::fromStdU16String(rule_.Description));
    actions_.Show();
    ShowSearchOptions();
}

void CDlgTextSearchWithRule::ShowSearchOptions() {
    ui_->pageRangeLabel->setText(FromUtf8(rule_.PageRange.Summary()));
    ui_->areaLabel->setText(FromUtf8(rule_.AreaDescription()));
    ui_->fontFilterLabel->setText(FromUtf8(rule_.FontFilter.Description()));
    ui_->spareLabel->clear();
}

void CDlgTextSearchWithRule::accept() {
    const std::u16string expression = ui_->findEdit->text().toStdU16String();
    const bool useRegExp = ui_->useRegExpCheck->isChecked();
    const bool matchCase = ui_->matchCaseCheck->isChecked();
    const bool wholeWords = ui_->wholeWordsCheck->isChecked();
    if (useRegExp) {
        // Checked as the search will compile it, options and all.
        CRegularExpression pattern;
        // Tested before anything is stored, so a bad expression leaves rule_ untouched and the
        // dialog open. A plain text search skips the test, and a text such as "(" is then
        // accepted.
        if (!pattern.CompileRule(expression, true, matchCase, wholeWords)) {
            HostAlertNote(kInvalidExpression);
            return;
        }
    }
    rule_.UseRegExp = useRegExp;
    rule_.MatchCase = matchCase;
    rule_.WholeWords = wholeWords;
    rule_.StopSearchOnMatch = ui_->stopSearchCheck->isChecked();
    rule_.RegExp = expression;
    rule_.Description = ui_->descriptionEdit->text().toStdU16String();
    actions_.Store();
    if (!actions_.CheckCopyFolder()) {
        // By now rule_ holds the new values but accepted_ does not. The dialog stays open, and the
        // next OK reads the widgets afresh, so nothing half-finished gets out.
        return;
    }
    accepted_ = rule_;
    QDialog::accept();
}

void CDlgTextSearchWithRule::OnAddSearchItem() {
    CDlgAddRegExpElement catalogue(this);
    if (catalogue.exec() != QDialog::Accepted) {
        return;
    }
    // The element goes to the end of the expression, wherever the cursor stands: "abc" and a
    // result of "\d" give "abc\d".
    ui_->findEdit->setText(ui_->findEdit->text() + catalogue.Result());
}

void CDlgTextSearchWithRule::OnEditSearchOptions() {
    CDlgSearchOptions options(rule_, this);
    if (options.exec() != QDialog::Accepted) {
        return;
    }
    // The options dialog was given rule_, which lacks whatever has been typed here since the rule
    // was shown. Hence only the parts edited there are copied back, not the whole rule.
    const CTextSearchRule& edited = options.Rule();
    rule_.PageRange = edited.PageRange;
    rule_.Area = edited.Area;
    rule_.UseArea = edited.UseArea;
    rule_.FontFilter = edited.FontFilter;
    // Refreshes just the labels; ShowRule would put the stored values back over unsaved texts and
    // check boxes.
    ShowSearchOptions();
}

}  // namespace lintel
