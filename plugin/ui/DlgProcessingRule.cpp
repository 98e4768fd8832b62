/*
 * Edits a working copy of a rule in a dialog: the action controls fill the widgets from it and
 * store them back on OK, and a second copy is what the caller gets.
 */
#include "plugin/ui/DlgProcessingRule.h"

#include <QPushButton>

#include "plugin/ui/HelpTopics.h"
#include "ui_DlgProcessingRule.h"

namespace lintel {
namespace {

constexpr const char* kNoMatchTopic = "NoMatchRule.htm";

std::unique_ptr<Ui::DlgProcessingRule> SetUpForm(QDialog& dialog) {
    auto form = std::make_unique<Ui::DlgProcessingRule>();
    form->setupUi(&dialog);
    return form;
}

}  // namespace

// Members are built in declaration order: the form must be set up before actions_ takes its
// widgets, and rule_ must exist before actions_ is given it.
CDlgProcessingRule::CDlgProcessingRule(const CTextSearchRule& rule, QWidget* parent)
    : QDialog(parent),
      ui_(SetUpForm(*this)),
      rule_(rule),
      accepted_(rule),
      actions_(RuleActionWidgetsOf(*ui_), rule_, *this) {
    connect(ui_->helpButton, &QPushButton::clicked, this, [] { OpenHelpTopic(kNoMatchTopic); });
    connect(ui_->okButton, &QPushButton::clicked, this, &CDlgProcessingRule::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    actions_.Show();
}

CDlgProcessingRule::~CDlgProcessingRule() = default;

void CDlgProcessingRule::accept() {
    actions_.Store();
    // A refusal keeps the dialog open with accepted_ unchanged, though rule_ has already taken the
    // input.
    if (!actions_.CheckCopyFolder()) {
        return;
    }
    accepted_ = rule_;
    QDialog::accept();
}

}  // namespace lintel
