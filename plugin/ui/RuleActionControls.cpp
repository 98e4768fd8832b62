/*
 * Moves the action settings of one search rule between the rule and the widgets of a dialog. Show
 * fills the widgets from the rule, and Store copies them back. CheckCopyFolder judges the stored
 * rule, not the widgets, so Store has to run before it. Browsing for a folder updates the rule and
 * the widget together, and the two check boxes decide which edits are enabled.
 */
#include "plugin/ui/RuleActionControls.h"

#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>
#include <string>

#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"
#include "plugin/ui/CopyFolder.h"
#include "plugin/ui/HyperLink.h"
#include "plugin/ui/Resources.h"

namespace lintel {
namespace {

constexpr const char* kScriptingTopic = "SearchActionScript.htm";
constexpr const char* kScriptingTip = "Learn more about using JavaScript actions with search results...";
constexpr const char* kChooserTitle = "Select Copy Folder";
constexpr const char* kMissingFolder = "Copy-to folder does not exist. Please select a different folder.";
constexpr int kCursorSide = 32;
// The tip of the pointing finger in the drawing.
constexpr int kCursorHotSpotX = 11;
constexpr int kCursorHotSpotY = 2;

QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

QCursor HandCursor() {
    // Without registration the resource path below would not be found, and the standard hand would
    // be used instead.
    RegisterResources();
    const QPixmap hand(QStringLiteral(":/lintel/cursors/hand.svg"));
    if (hand.isNull()) {
        return QCursor(Qt::PointingHandCursor);
    }
    // The hot spot is counted in pixels of the scaled picture, so it has to change along with
    // kCursorSide.
    return QCursor(hand.scaled(kCursorSide, kCursorSide, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                   kCursorHotSpotX, kCursorHotSpotY);
}

}  // namespace

CRuleActionControls::CRuleActionControls(const CRuleActionWidgets& widgets, CTextSearchRule& rule,
                                         QWidget& dialog)
    : widgets_(widgets), rule_(rule) {
    // Tab moves on, as in every other box of the dialog; Enter starts a new line.
    widgets_.actionCodeEdit->setTabChangesFocus(true);
    widgets_.actionCodeEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The handlers capture this, while the dialog as context ends the connections only when the
    // dialog is destroyed. This object must therefore stay alive for as long as the widgets can
    // send clicks.
    QObject::connect(widgets_.executeCodeCheck, &QCheckBox::clicked, &dialog, [this] { UpdateEnabling(); });
    QObject::connect(widgets_.copyFileCheck, &QCheckBox::clicked, &dialog, [this] { UpdateEnabling(); });
    QObject::connect(widgets_.browseButton, &QPushButton::clicked, &dialog, [this] { OnBrowse(); });
}

void CRuleActionControls::Show() {
    widgets_.executeCodeCheck->setChecked(rule_.ExecuteCode);
    widgets_.copyFileCheck->setChecked(rule_.CopyFile);
    widgets_.actionCodeEdit->setPlainText(ToQString(rule_.ActionCode));
    widgets_.folderEdit->setText(ToQString(rule_.CopyFolder));
    widgets_.prefixEdit->setText(ToQString(rule_.Prefix));
    widgets_.suffixEdit->setText(ToQString(rule_.Suffix));

    CHyperLink& link = *widgets_.scriptingLink;
    link.SetLinkText(kScriptingTopic);
    link.SetToolTipText(kScriptingTip);
    link.setCursor(HandCursor());
    link.SetHelpTopic(true);
    // setChecked does not emit clicked, so the handlers have not run and the edits must be brought
    // in line here.
    UpdateEnabling();
}

// Disabled edits are stored too, so the script, folder, prefix and suffix are kept when their
// check box is cleared.
void CRuleActionControls::Store() {
    rule_.ExecuteCode = widgets_.executeCodeCheck->isChecked();
    rule_.CopyFile = widgets_.copyFileCheck->isChecked();
    rule_.ActionCode = widgets_.actionCodeEdit->toPlainText().toStdU16String();
    rule_.CopyFolder = widgets_.folderEdit->text().toStdU16String();
    rule_.Prefix = widgets_.prefixEdit->text().toStdU16String();
    rule_.Suffix = widgets_.suffixEdit->text().toStdU16String();
}

// The normalized folder goes back to both rule and widget before the test, so it stays even when
// the result is false.
bool CRuleActionControls::CheckCopyFolder() {
    const QString folder = NormalizeCopyFolder(ToQString(rule_.CopyFolder));
    rule_.CopyFolder = folder.toStdU16String();
    widgets_.folderEdit->setText(folder);
    // A missing folder matters only when files are to be copied; with CopyFile off it passes.
    if (rule_.CopyFile && !IsExistingFolder(folder)) {
        HostAlertNote(kMissingFolder);
        return false;
    }
    return true;
}

void CRuleActionControls::UpdateEnabling() {
    widgets_.actionCodeEdit->setEnabled(widgets_.executeCodeCheck->isChecked());
    const bool copy = widgets_.copyFileCheck->isChecked();
    for (QLineEdit* edit : {widgets_.folderEdit, widgets_.prefixEdit, widgets_.suffixEdit}) {
        edit->setEnabled(copy);
    }
}

void CRuleActionControls::OnBrowse() {
    // The chooser starts where the rule last stored its folder, not at a
    // half-typed text.
    const std::string start = ToQString(rule_.CopyFolder).toStdString();
    // The chooser itself returns an optional, so value_or flattens two layers: no result from
    // HostTry and no folder chosen both end as nullopt and change nothing.
    const std::optional<std::string> chosen =
        HostTry([&] { return HostChooseFolder(kChooserTitle, start); }).value_or(std::nullopt);
    if (!chosen) {
        return;
    }
    QString folder = QString::fromStdString(*chosen);
    // The folder is kept with a closing slash: "/home/docs" becomes "/home/docs/", while "/" stays
    // as it is.
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    // The rule is set at once, without waiting for Store, so the next browse starts from this
    // folder.
    rule_.CopyFolder = folder.toStdU16String();
    widgets_.folderEdit->setText(folder);
}

}  // namespace lintel
