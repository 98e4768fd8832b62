/*
 * Edits the list of search rules and the report settings of a block the caller owns. Rule changes
 * go straight into settings_.Rules and the tree is redrawn from there, so row i shows Rules[i] and
 * the row number doubles as an index. The report settings take a longer way: ReadControls copies
 * the widgets into members, Commit copies the members into the block, and FillList runs the other
 * way. filling_ marks the times when code, not the user, writes to rows, so that OnRenamed ignores
 * the resulting change signals.
 */
#include "plugin/ui/DlgSearchText.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "common/FolderWalk.h"
#include "plugin/base/TextUtilities.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostFiles.h"
#include "plugin/host/HostServices.h"
#include "plugin/ui/DialogHost.h"
#include "plugin/ui/DlgProcessingOptions.h"
#include "plugin/ui/DlgTextSearchWithRule.h"
#include "plugin/ui/HelpTopics.h"
#include "ui_DlgSearchText.h"

namespace lintel {
namespace {

// The values are the tree's column numbers. kColumnCount must stay last because it sizes the width
// table in SetUpList; a new column needs a width there and a text in WriteRow.
enum Column { kExpression, kPageRange, kPageArea, kDescription, kScript, kCopyTo, kColumnCount };

// Two semicolons separate the choices in a Qt file filter.
constexpr const char* kSettingsFilter = "PDF Search Settings (*.pdfsearch);;All Files (*)";
constexpr const char* kReportName = "Lintel Search Report.html";

// Rule texts are held in UTF-16, while file paths and the page range summary are UTF-8. Picking
// the wrong helper for a field garbles letters outside ASCII.
QString FromUtf16(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

// The numbers come out as left, right, bottom, top, each with one decimal: an area from 72 to 540
// across and 36 to 720 up reads "72.0, 540.0, 36.0, 720.0". A rule without an area never has its
// Area read.
QString AreaText(const CTextSearchRule& rule) {
    if (!rule.UseArea) {
        return "Whole page";
    }
    char text[128];
    std::snprintf(text, sizeof text, "%3.1f, %3.1f, %3.1f, %3.1f", HostFixedToDouble(rule.Area.left),
                  HostFixedToDouble(rule.Area.right), HostFixedToDouble(rule.Area.bottom),
                  HostFixedToDouble(rule.Area.top));
    return QString::fromLatin1(text);
}

// Fills a new row or refreshes an old one. Each setter can make the tree emit itemChanged, so
// callers hold filling_ true around the call. The script and folder columns stay blank while their
// switch is off, even if the rule still carries a text for them.
void WriteRow(QTreeWidgetItem& item, const CTextSearchRule& rule, int index) {
    item.setText(kExpression, FromUtf16(rule.RegExp));
    item.setText(kPageRange, FromUtf8(rule.PageRange.Summary()));
    item.setText(kPageArea, AreaText(rule));
    item.setText(kDescription, FromUtf16(rule.Description));
    item.setText(kScript, rule.ExecuteCode ? FromUtf16(rule.ActionCode) : QString());
    item.setText(kCopyTo, rule.CopyFile ? FromUtf16(rule.CopyFolder) : QString());
    // The rule's index travels with the row, and OnRenamed, OnDelete and OnFind read it back. It
    // goes stale when rules are removed or reordered, hence the full FillList after such changes.
    item.setData(kExpression, Qt::UserRole, index);
    // The flag covers the whole row; ExpressionOnlyEditing narrows editing down to the first
    // column.
    item.setFlags(item.flags() | Qt::ItemIsEditable);
}

// The report the list proposes when the block names none: in the user's
// documents folder.
QString DefaultReportPath() {
    // A failed host call counts as an empty folder, and then the bare file name is proposed
    // without a path.
    const std::string folder =
        HostTry([] { return HostUserFolder(sdk::UserFolder::Documents, true); }).value_or(std::string());
    return folder.empty() ? QString(kReportName) : FromUtf8(folder) + "/" + kReportName;
}

// Enter ends the renaming, and goes no further: the dialog's default
// button ("Next >>") would take it otherwise.
class RenameEditor final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // The base class handles the key first, so typing and the end of editing work as usual.
    // Accepting comes after it because a line edit may leave Enter ignored, and an ignored key
    // event travels on to the parent widgets.
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
        }
    }
};

// Only a rule's expression is renamed in the list; the other columns are read only.
class ExpressionOnlyEditing final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        if (index.column() != kExpression) {
            // With a null editor the view does not start editing the cell.
            return nullptr;
        }
        auto* editor = new RenameEditor(parent);
        editor->setFrame(false);
        return editor;
    }
};

// Enter in the find field finds the next rule instead of pressing "Next >>".
class FindOnEnter final : public QObject {
public:
    FindOnEnter(QObject* parent, std::function<void()> find) : QObject(parent), find_(std::move(find)) {}

protected:
    // Returning true swallows the key, so neither the line edit nor the dialog sees it. Key_Return
    // is the main key and Key_Enter the one on the number pad; both must be tested.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                find_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> find_;
};

// The name "Save Settings..." proposes: kept while the host runs.
QString& ProposedSettingsName() {
    // A function's static is built on the first call and shared by every instance of the dialog.
    // The reference returned lets OnSaveSettings store the newly chosen path in it.
    static QString name = "PDF Search Settings";
    return name;
}

}  // namespace

// The block is held by reference and edited in place; no copy is kept to go back to. FillList
// comes after the signals are connected and the list is set up, as it needs the widgets that
// setupUi makes.
CDlgSearchText::CDlgSearchText(CSearchSettings& settings, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DlgSearchText>()), settings_(settings) {
    ui_->setupUi(this);
    SetUpList();
    SetUpIcons();
    connect(ui_->helpButton, &QPushButton::clicked, this, [] { OpenHelpTopic("SearchAndCopy.htm"); });
    connect(ui_->browseButton, &QPushButton::clicked, this, &CDlgSearchText::OnBrowse);
    // clicked fires for the user's clicks but not for setChecked, which is why FillList calls
    // UpdateButtons itself after setting the box.
    connect(ui_->createReportCheck, &QCheckBox::clicked, this, &CDlgSearchText::UpdateButtons);
    connect(ui_->addRuleButton, &QPushButton::clicked, this, &CDlgSearchText::OnAddRule);
    connect(ui_->editButton, &QToolButton::clicked, this, &CDlgSearchText::OnEditRule);
    connect(ui_->moveUpButton, &QToolButton::clicked, this, [this] { OnMove(-1); });
    connect(ui_->moveDownButton, &QToolButton::clicked, this, [this] { OnMove(1); });
    connect(ui_->sortAscendingButton, &QToolButton::clicked, this, [this] { OnSort(true); });
    connect(ui_->sortDescendingButton, &QToolButton::clicked, this, [this] { OnSort(false); });
    connect(ui_->deleteButton, &QToolButton::clicked, this, &CDlgSearchText::OnDelete);
    connect(ui_->deleteAllButton, &QToolButton::clicked, this, &CDlgSearchText::OnDeleteAll);
    connect(ui_->findNextButton, &QToolButton::clicked, this, &CDlgSearchText::OnFind);
    // The filter belongs to the find field and is deleted with it, so the captured dialog pointer
    // is not used after the field is gone.
    ui_->findEdit->installEventFilter(new FindOnEnter(ui_->findEdit, [this] { OnFind(); }));
    connect(ui_->resetButton, &QPushButton::clicked, this, &CDlgSearchText::OnReset);
    connect(ui_->optionsButton, &QPushButton::clicked, this, &CDlgSearchText::OnOptions);
    connect(ui_->saveButton, &QPushButton::clicked, this, &CDlgSearchText::OnSaveSettings);
    connect(ui_->loadButton, &QPushButton::clicked, this, &CDlgSearchText::OnLoadSettings);
    connect(ui_->exportButton, &QPushButton::clicked, this, &CDlgSearchText::OnExportTerms);
    connect(ui_->importButton, &QPushButton::clicked, this, &CDlgSearchText::OnImportTerms);
    connect(ui_->nextButton, &QPushButton::clicked, this, &CDlgSearchText::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &CDlgSearchText::reject);
    FillList();
    // A fixed size: the size its layout gives it at the desktop's font.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Defined here and not in the header, where Ui::DlgSearchText is only declared: unique_ptr needs
// the complete type to delete it.
CDlgSearchText::~CDlgSearchText() = default;

void CDlgSearchText::SetUpList() {
    QTreeWidget& list = *ui_->rulesList;
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setItemDelegate(new ExpressionOnlyEditing(&list));
    // The widths of the columns after the first, in steps of a scroll bar's arrow.
    const int step = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // The minimum width is used because the list has no final size yet while the dialog is being
    // built.
    const int width = list.minimumWidth();
    list.header()->setStretchLastSection(false);
    const int steps[kColumnCount] = {0, 5, 5, 8, 5, 5};
    // The other columns take 5 + 5 + 8 + 5 + 5 = 28 steps, so subtracting 29 leaves one step free,
    // enough for a vertical scroll bar. With a scroll bar 16 pixels wide a step is 20: the
    // expression column gets the width less 580, the others 560 together, and 20 remain. Change
    // the factor along with the table.
    list.setColumnWidth(kExpression, width - 29 * step);
    for (int column = kPageRange; column < kColumnCount; ++column) {
        list.setColumnWidth(column, steps[column] * step);
    }
    // Every selection change, by the user or by SelectRow, refreshes the buttons through this
    // signal.
    connect(&list, &QTreeWidget::itemSelectionChanged, this, &CDlgSearchText::UpdateButtons);
    connect(&list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEditRule(); });
    connect(&list, &QTreeWidget::itemChanged, this, &CDlgSearchText::OnRenamed);
}

void CDlgSearchText::SetUpIcons() {
    DialogParent();  // loads the module's pictures
    // Icons take four fifths of the button's preferred height, cut to whole pixels: a height of 24
    // gives 19. It is measured on one button before any icon is set, and the same size then serves
    // all of them.
    const int iconSize = static_cast<int>(0.8 * ui_->deleteButton->sizeHint().height());
    const std::pair<QToolButton*, const char*> icons[] = {
        {ui_->editButton, "rule-edit"},
        {ui_->moveUpButton, "move-up"},
        {ui_->moveDownButton, "move-down"},
        {ui_->sortAscendingButton, "sort-ascending"},
        {ui_->sortDescendingButton, "sort-descending"},
        {ui_->deleteButton, "delete"},
        {ui_->deleteAllButton, "delete-all"},
        {ui_->findNextButton, "find-next"},
    };
    for (const auto& [button, name] : icons) {
        button->setIcon(QIcon(QString(":/lintel/icons/%1.svg").arg(name)));
        button->setIconSize({iconSize, iconSize});
    }
    ui_->bannerLabel->setPixmap(QIcon(":/lintel/icons/rules-banner.svg").pixmap(48, 48));
}

// Rebuilds the whole view from the block: rows, report controls and button states. Call it after
// any change that shifts rule indexes or replaces the block's contents.
void CDlgSearchText::FillList() {
    createReport_ = settings_.CreateReport;
    reportPath_ = FromUtf8(settings_.ReportFile);
    // An empty path in the block is replaced by the default in the member and the edit field only;
    // it reaches the block with the next Commit.
    if (reportPath_.isEmpty()) {
        reportPath_ = DefaultReportPath();
    }
    // Must be read before clear(), which drops the selection together with the rows.
    const int selected = SelectedRow();
    filling_ = true;
    QTreeWidget& list = *ui_->rulesList;
    list.clear();
    for (std::size_t index = 0; index < settings_.Rules.size(); ++index) {
        auto* item = new QTreeWidgetItem(&list);
        WriteRow(*item, settings_.Rules[index], static_cast<int>(index));
    }
    filling_ = false;
    const int count = static_cast<int>(settings_.Rules.size());
    // The selection stays on the same row number where it can. After deleting the last of three
    // rules, selected is 2 and count is 2, so row 1 is chosen; without an earlier selection -1
    // becomes 0. An empty list passes -1, which selects nothing.
    SelectRow(count == 0 ? -1 : std::min(std::max(selected, 0), count - 1));
    ui_->createReportCheck->setChecked(createReport_);
    ui_->reportEdit->setText(reportPath_);
    UpdateButtons();
}

// Derives every enabled state afresh from the selection, the rule count and the report box, so it
// can be called at any time and in any order with other updates.
void CDlgSearchText::UpdateButtons() {
    const int selected = SelectedRow();
    const bool any = !settings_.Rules.empty();
    for (QWidget* control :
         {static_cast<QWidget*>(ui_->deleteButton), static_cast<QWidget*>(ui_->editButton),
          static_cast<QWidget*>(ui_->sortAscendingButton), static_cast<QWidget*>(ui_->sortDescendingButton),
          static_cast<QWidget*>(ui_->moveDownButton)}) {
        control->setEnabled(selected >= 0);
    }
    // Row 0 has nothing above it, and -1 means no selection; both fail this test.
    ui_->moveUpButton->setEnabled(selected > 0);
    ui_->findNextButton->setEnabled(any);
    ui_->nextButton->setEnabled(any);
    ui_->deleteAllButton->setEnabled(any);
    const bool report = ui_->createReportCheck->isChecked();
    ui_->reportEdit->setEnabled(report);
    ui_->browseButton->setEnabled(report);
}

int CDlgSearchText::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = ui_->rulesList->selectedItems();
    // The list is in single selection mode, so the first selected item is the only one.
    return selected.isEmpty() ? -1 : ui_->rulesList->indexOfTopLevelItem(selected.constFirst());
}

// A negative row, or one past the end, only clears the selection. The current item is set as well
// as the selected one, since keyboard movement starts from the current item.
void CDlgSearchText::SelectRow(int row) {
    QTreeWidget& list = *ui_->rulesList;
    list.clearSelection();
    if (QTreeWidgetItem* item = row >= 0 ? list.topLevelItem(row) : nullptr) {
        item->setSelected(true);
        list.setCurrentItem(item);
        list.scrollToItem(item);
    }
}

// Half of the way from widgets to block: the block stays as it is until Commit. OnBrowse uses this
// half alone, to propose the path now in the field.
void CDlgSearchText::ReadControls() {
    createReport_ = ui_->createReportCheck->isChecked();
    reportPath_ = ui_->reportEdit->text();
}

// Writes the members, not the widgets, so ReadControls has to run first or older values go into
// the block.
void CDlgSearchText::Commit() {
    settings_.CreateReport = createReport_;
    settings_.ReportFile = ToUtf8(reportPath_);
}

// The report settings are committed before the check, so they are in the block even when an empty
// list keeps the dialog open.
void CDlgSearchText::accept() {
    ReadControls();
    Commit();
    if (settings_.Rules.empty()) {
        HostAlertNote("Please enter at least one search term.");
        return;
    }
    QDialog::accept();
}

// Cancelling ends the dialog with a rejected result but undoes nothing: rules added, edited or
// deleted so far are already in the block, and the report settings follow here.
void CDlgSearchText::reject() {
    ReadControls();
    Commit();
    QDialog::reject();
}

// The editor starts from a default rule, and nothing is added unless it is accepted. The new rule
// goes to the end, so one row can be appended without a rebuild and the existing indexes stay
// right.
void CDlgSearchText::OnAddRule() {
    CDlgTextSearchWithRule editor(CTextSearchRule(), this);
    if (editor.exec() != QDialog::Accepted) {
        return;
    }
    settings_.Rules.push_back(editor.Rule());
    const int index = static_cast<int>(settings_.Rules.size()) - 1;
    filling_ = true;
    WriteRow(*new QTreeWidgetItem(ui_->rulesList), settings_.Rules.back(), index);
    filling_ = false;
    // The first rule added is what enables "Next >>", find and delete all.
    UpdateButtons();
}

void CDlgSearchText::OnEditRule() {
    const int selected = SelectedRow();
    // Without a selected rule, editing turns into adding.
    if (selected < 0 || selected >= static_cast<int>(settings_.Rules.size())) {
        OnAddRule();
        return;
    }
    // The reference is used again after exec() returns, so Rules must not grow or shrink while the
    // editor is open.
    CTextSearchRule& rule = settings_.Rules[static_cast<std::size_t>(selected)];
    CDlgTextSearchWithRule editor(rule, this);
    if (editor.exec() != QDialog::Accepted) {
        return;
    }
    rule = editor.Rule();
    filling_ = true;
    WriteRow(*ui_->rulesList->topLevelItem(selected), rule, selected);
    filling_ = false;
}

// Handles the user's in-place edit of an expression. The guard also stops recursion, because the
// WriteRow below changes the same item and would bring control back here.
void CDlgSearchText::OnRenamed(QTreeWidgetItem* item, int column) {
    if (filling_ || item == nullptr || column != kExpression) {
        return;
    }
    const int index = item->data(kExpression, Qt::UserRole).toInt();
    if (index < 0 || index >= static_cast<int>(settings_.Rules.size())) {
        return;
    }
    const QString typed = item->text(kExpression);
    // An expression of blanks alone is not stored; the WriteRow below then puts the rule's old
    // text back into the row.
    if (!typed.trimmed().isEmpty()) {
        // Stored as typed: leading or trailing spaces may be part of the pattern.
        settings_.Rules[static_cast<std::size_t>(index)].RegExp = typed.toStdU16String();
    }
    // The row only, not the whole list: its editor is still closing, and
    // rebuilding the rows would pull the item from under it.
    filling_ = true;
    WriteRow(*item, settings_.Rules[static_cast<std::size_t>(index)], index);
    filling_ = false;
}

void CDlgSearchText::OnMove(int step) {
    const int selected = SelectedRow();
    const int target = selected + step;
    // Stops at both ends: with three rules, moving row 2 down gives target 3 and moving row 0 up
    // gives -1, and neither changes anything.
    if (selected < 0 || target < 0 || target >= static_cast<int>(settings_.Rules.size())) {
        return;
    }
    std::swap(settings_.Rules[static_cast<std::size_t>(selected)],
              settings_.Rules[static_cast<std::size_t>(target)]);
    FillList();
    ui_->rulesList->setFocus();
    // FillList restored the old row number, which now holds the neighbouring rule. Selecting the
    // target keeps the selection on the moved rule, so that repeated clicks carry it further.
    SelectRow(target);
}

void CDlgSearchText::OnSort(bool ascending) {
    // Sorts the block itself, so the new order is also the one saved and exported. A stable sort
    // keeps the present order of rules whose expressions compare equal, such as "abc" and "ABC".
    std::stable_sort(settings_.Rules.begin(), settings_.Rules.end(),
                     [ascending](const CTextSearchRule& a, const CTextSearchRule& b) {
                         // Natural order in any letter case (of the letters A to Z).
                         const std::string first = AsciiLower(EncodeUtf8(a.RegExp));
                         const std::string second = AsciiLower(EncodeUtf8(b.RegExp));
                         // Descending order swaps the arguments instead of negating the result.
                         // Negation would call equal expressions less than each other, which
                         // breaks the strict ordering std::stable_sort requires.
                         return ascending ? common::NaturalLess(first, second)
                                          : common::NaturalLess(second, first);
                     });
    // The selection keeps its row number, not its rule, so another rule may be selected after
    // sorting.
    FillList();
}

void CDlgSearchText::OnDelete() {
    const QList<QTreeWidgetItem*> selected = ui_->rulesList->selectedItems();
    if (selected.isEmpty()) {
        HostAlertNote("Please select a search item from the list.");
        return;
    }
    const int index = selected.constFirst()->data(kExpression, Qt::UserRole).toInt();
    if (index >= 0 && index < static_cast<int>(settings_.Rules.size())) {
        // Every later rule moves down by one index, so the numbers stored in the rows are wrong
        // until FillList renews them.
        settings_.Rules.erase(settings_.Rules.begin() + index);
    }
    FillList();
}

// Empties the rules only and leaves the other settings of the block alone. Block and tree are
// cleared together to keep rows and rules matched.
void CDlgSearchText::OnDeleteAll() {
    if (!HostAlertConfirm(
            "Do you want to delete all search rules?\nMake sure to use \"Save Settings\" button to "
            "save current rules into a file.")) {
        return;
    }
    settings_.Rules.clear();
    ui_->rulesList->clear();
    UpdateButtons();
}

// Looks for the text inside the expressions, ignoring case by putting both sides in upper case. An
// empty find field is contained in every expression, so it simply steps to the next rule.
void CDlgSearchText::OnFind() {
    const QString wanted = ui_->findEdit->text().toUpper();
    const int count = static_cast<int>(settings_.Rules.size());
    const int selected = SelectedRow();
    // After the selected row to the end, then from the top to the selected row itself.
    for (int step = 1; step <= count; ++step) {
        // With three rules and row 1 selected, the steps visit rows 2, 0 and 1. Without a
        // selection -1 + 1 starts at row 0. The modulo never sees a count of zero, as the loop
        // does not run for an empty list.
        const int row = (selected + step) % count;
        const QTreeWidgetItem* item = ui_->rulesList->topLevelItem(row);
        const int index = item != nullptr ? item->data(kExpression, Qt::UserRole).toInt() : row;
        if (FromUtf16(settings_.Rules[static_cast<std::size_t>(index)].RegExp).toUpper().contains(wanted)) {
            ui_->rulesList->setFocus();
            SelectRow(row);
            return;
        }
    }
    HostAlertNote("No match is found.");
}

void CDlgSearchText::OnReset() {
    if (!HostAlertConfirm("This operation will reset all currently loaded rules and options?\nDo you want to "
                          "proceed?")) {
        return;
    }
    settings_.ResetSettings();
    // Set after the reset, so it holds whatever value ResetSettings gave the flag.
    settings_.ShowIntroduction = false;
    FillList();
}

void CDlgSearchText::OnOptions() {
    ReadControls();
    // The rules dialog shows "Ignore new lines..." but leaves line ends to the rules.
    CDlgProcessingOptions options(settings_, this, {.batch = false, .editsLineEnds = false});
    options.exec();
}

void CDlgSearchText::OnBrowse() {
    ReadControls();
    const QString chosen = files_.saveFile(this, {.caption = "Select output report file",
                                                  .proposed = reportPath_,
                                                  .filter = "Search Report (*.htm)",
                                                  .defaultSuffix = "htm"});
    // An empty string means that the chooser was cancelled; the path then stays as it was. A
    // chosen path is only shown here and enters the block at the next Commit.
    if (!chosen.isEmpty()) {
        reportPath_ = chosen;
        ui_->reportEdit->setText(reportPath_);
    }
}

void CDlgSearchText::OnSaveSettings() {
    const QString chosen = files_.saveFile(this, {.caption = "Save Settings",
                                                  .proposed = ProposedSettingsName(),
                                                  .filter = kSettingsFilter,
                                                  .defaultSuffix = "pdfsearch"});
    if (chosen.isEmpty()) {
        return;
    }
    // Remembered before the file is written, so the same path is proposed again even if writing
    // fails.
    ProposedSettingsName() = chosen;
    ReadControls();
    // The file is written from the block, so the report settings on screen must be committed
    // first.
    Commit();
    if (!WriteSettingsFile(settings_, ToUtf8(chosen))) {
        HostAlertNote("Error saving file to disk.");
    }
}

void CDlgSearchText::OnLoadSettings() {
    const QString chosen = files_.openFile(this, {.caption = "Load Settings",
                                                  .proposed = QString(),
                                                  .filter = kSettingsFilter,
                                                  .defaultSuffix = QString()});
    if (chosen.isEmpty()) {
        return;
    }
    const std::optional<CCabinet> cabinet = ReadSettingsFile(ToUtf8(chosen));
    // The order of the tests matters: Ref() may be called only on a cabinet that was read.
    if (!cabinet.has_value() || !settings_.LoadFromCabinet(cabinet->Ref())) {
        HostAlertNote("An error occured while trying to read settings from selected file.");
    }
    settings_.ShowIntroduction = false;
    // Runs after a failed load too, so that the rows match whatever the block holds by then.
    FillList();
}

void CDlgSearchText::OnExportTerms() {
    ReadControls();
    Commit();
    if (settings_.Rules.empty()) {
        HostAlertNote("There are no search items to save. Please add at least one search item.");
        return;
    }
    const QString chosen = files_.saveFile(this, {.caption = "Export to Text",
                                                  .proposed = "Search Terms.txt",
                                                  .filter = "Text Files (*.txt)",
                                                  .defaultSuffix = "txt"});
    // A cancelled chooser stops at the first test, so no export is tried and no message appears.
    if (!chosen.isEmpty() && !ExportSearchTerms(settings_, ToUtf8(chosen))) {
        HostAlertNote("Cannot save search terms as a text file.");
    }
}

void CDlgSearchText::OnImportTerms() {
    const QString chosen = files_.openFile(
        this,
        {.caption = "Import From Text",
         .proposed = QString(),
         .filter =
             "Tab-delimited ASCII Text File (*.txt);;Comma-delimited ASCII Text File (*.csv);;All Files (*)",
         .defaultSuffix = QString()});
    if (chosen.isEmpty()) {
        return;
    }
    // The records go into the existing block, and the count returned decides whether the list
    // needs rebuilding.
    const std::int32_t added = ImportSearchTerms(settings_, ToUtf8(chosen));
    if (added > 0) {
        FillList();
        HostAlertNote("Total number of records loaded from file: " + std::to_string(added));
    } else if (!QFileInfo(chosen).isReadable()) {
        HostAlertNote("Cannot open input file.");
    }
}

}  // namespace lintel
