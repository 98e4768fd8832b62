// The controls both rule editors share: the script a rule runs on each
// matching document and the folder it copies the document into. One object
// fills them from the dialog's rule, keeps their enabling, answers
// "Browse..." and writes them back.
#pragma once

#include "plugin/model/TextSearchRule.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace lintel {

class CHyperLink;

struct CRuleActionWidgets {
    QCheckBox* executeCodeCheck = nullptr;
    CHyperLink* scriptingLink = nullptr;
    QPlainTextEdit* actionCodeEdit = nullptr;
    QCheckBox* copyFileCheck = nullptr;
    QLineEdit* folderEdit = nullptr;
    QPushButton* browseButton = nullptr;
    QLineEdit* prefixEdit = nullptr;
    QLineEdit* suffixEdit = nullptr;
};

// The widgets of a Designer form that names them as the shared controls.
template <typename Form>
CRuleActionWidgets RuleActionWidgetsOf(const Form& form) {
    return {form.executeCodeCheck, form.scriptingLink, form.actionCodeEdit, form.copyFileCheck,
            form.folderEdit,       form.browseButton,  form.prefixEdit,     form.suffixEdit};
}

class CRuleActionControls {
public:
    // rule is the dialog's own rule and dialog the owner of the widgets;
    // both must outlive this object.
    CRuleActionControls(const CRuleActionWidgets& widgets, CTextSearchRule& rule, QWidget& dialog);

    // Takes the action fields of the rule into the controls.
    void Show();
    // Writes the action fields of the rule from the controls.
    void Store();
    // Brings the rule's copy folder into its canonical form and shows it;
    // with the copy action on, tells the user and answers false when the
    // folder is not there.
    bool CheckCopyFolder();

private:
    void UpdateEnabling();
    void OnBrowse();

    CRuleActionWidgets widgets_;
    CTextSearchRule& rule_;
};

}  // namespace lintel
