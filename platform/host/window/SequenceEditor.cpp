/*
 * Runs a dialog with two pages: a list of stored sequences, and an editor for the commands of one
 * of them. ShowEdit copies a sequence into draft_, the command buttons change only that copy, and
 * OnSave writes it through library_; LeaveEdit goes back to the list without writing. editing_
 * keeps the name the draft was opened under, empty for a new one, and modified_ tells whether
 * leaving must ask first. The list models hold only display text, so after a change to draft_
 * ShowCommands must rebuild the command list, whose rows match the indexes in draft_.commands.
 */
#include "platform/host/window/SequenceEditor.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/host/base/Failure.h"
#include "platform/host/plugins/CommandDialog.h"
#include "platform/host/plugins/Commands.h"
#include "platform/host/window/SequenceRun.h"
#include "ui_SequenceEditor.h"

namespace host::window {
namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QStringList ChoosePdfFiles(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, SequenceEditor::tr("Run Sequence on Files"), QString(),
                                         SequenceEditor::tr("PDF files (*.pdf *.PDF);;All files (*)"));
}

// What the list shows for a command: its title, or its name when no
// plug-in loaded offers it now.
QString TitleOfCommand(const std::string& name) {
    // FindGlobal gives null for a command that no plug-in offers now. A stored sequence may still
    // name it, so the list shows the bare name rather than dropping the row.
    const sdk::Command command = Commands().FindGlobal(name);
    return command != nullptr ? FromUtf8(CommandTitle(command))
                              : SequenceEditor::tr("%1 (not offered by any plug-in)").arg(FromUtf8(name));
}

QString Lines(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines) {
        texts << FromUtf8(line);
    }
    return texts.join('\n');
}

}  // namespace

SequenceEditor::SequenceEditor(std::filesystem::path folder, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::SequenceEditor>()),
      library_(std::move(folder)),
      chooseInputs_(&ChoosePdfFiles) {
    ui_->setupUi(this);
    // Both models are set before selectionModel() is used below, because setModel gives a view a
    // new selection model and a connection to the former one would hear nothing.
    ui_->sequenceList->setModel(&sequences_);
    ui_->commandList->setModel(&commands_);
    ui_->folderLabel->setText(tr("Sequences in %1").arg(FromUtf8(library_.folder().string())));

    connect(ui_->newButton, &QPushButton::clicked, this, &SequenceEditor::OnNew);
    connect(ui_->editButton, &QPushButton::clicked, this, &SequenceEditor::OnEdit);
    connect(ui_->deleteButton, &QPushButton::clicked, this, &SequenceEditor::OnDelete);
    connect(ui_->runButton, &QPushButton::clicked, this, &SequenceEditor::OnRun);
    connect(ui_->sequenceList, &QListView::doubleClicked, this, &SequenceEditor::OnEdit);
    connect(ui_->sequenceList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SequenceEditor::UpdateButtons);
    connect(ui_->closeBox, &QDialogButtonBox::rejected, this, &QDialog::close);

    connect(ui_->addButton, &QPushButton::clicked, this, &SequenceEditor::OnAdd);
    connect(ui_->settingsButton, &QPushButton::clicked, this, &SequenceEditor::OnSettings);
    connect(ui_->removeButton, &QPushButton::clicked, this, &SequenceEditor::OnRemove);
    connect(ui_->upButton, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(ui_->downButton, &QPushButton::clicked, this, [this] { OnMove(1); });
    connect(ui_->commandList, &QListView::doubleClicked, this, &SequenceEditor::OnSettings);
    connect(ui_->commandList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SequenceEditor::UpdateButtons);
    // textEdited reports the user's typing but not setText, so filling the name in ShowEdit does
    // not mark the draft as modified.
    connect(ui_->nameEdit, &QLineEdit::textEdited, this, [this] { modified_ = true; });
    connect(ui_->editBox, &QDialogButtonBox::accepted, this, &SequenceEditor::OnSave);
    connect(ui_->editBox, &QDialogButtonBox::rejected, this, &SequenceEditor::LeaveEdit);
    ShowList();
}

// Defined here because unique_ptr needs the complete Ui::SequenceEditor to delete it, and
// ui_SequenceEditor.h is included in this file.
SequenceEditor::~SequenceEditor() = default;

void SequenceEditor::ShowList() {
    // Read before the model is refilled, since setStringList resets the model and the selection is
    // lost with it.
    const std::optional<std::string> selected = SelectedSequence();
    std::vector<std::string> names;
    try {
        names = library_.Names();
    } catch (const Failure& failure) {
        // names stays empty after a failure, so the page still opens, with an empty list.
        Warn(tr("The sequences cannot be listed: %1").arg(FromUtf8(failure.what())));
    }
    QStringList shown;
    for (const std::string& name : names) {
        shown << FromUtf8(name);
    }
    sequences_.setStringList(shown);
    // -1 when nothing was selected or the name is gone, as after a delete; then no row is
    // selected.
    const qsizetype keep = selected.has_value() ? shown.indexOf(FromUtf8(*selected)) : -1;
    if (keep >= 0) {
        ui_->sequenceList->setCurrentIndex(sequences_.index(static_cast<int>(keep)));
    }
    ui_->pages->setCurrentWidget(ui_->listPage);
    setWindowTitle(tr("Edit Sequences"));
    // Called directly because a model reset clears the selection without emitting
    // selectionChanged.
    UpdateButtons();
}

// Escape and the window's close button both arrive here through QDialog. On the edit page they
// lead back to the list, with the question about unsaved changes, and only on the list page do
// they close the dialog.
void SequenceEditor::reject() {
    if (ui_->pages->currentWidget() == ui_->editPage) {
        LeaveEdit();
        return;
    }
    QDialog::reject();
}

std::optional<std::string> SequenceEditor::SelectedSequence() const {
    const QModelIndexList rows = ui_->sequenceList->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.constFirst().data().toString().toStdString();
}

int SequenceEditor::SelectedCommand() const {
    const QModelIndexList rows = ui_->commandList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

// Sets the buttons of both pages from the selections and draft_, so it must run after either
// changes. With three commands and row 2 selected, up is enabled (2 > 0) and down is not, as 2 + 1
// < 3 fails.
void SequenceEditor::UpdateButtons() {
    const bool sequence = SelectedSequence().has_value();
    for (QPushButton* button : {ui_->editButton, ui_->deleteButton, ui_->runButton}) {
        button->setEnabled(sequence);
    }
    const int command = SelectedCommand();
    const int count = static_cast<int>(draft_.commands.size());
    ui_->settingsButton->setEnabled(command >= 0);
    ui_->removeButton->setEnabled(command >= 0);
    ui_->upButton->setEnabled(command > 0);
    ui_->downButton->setEnabled(command >= 0 && command + 1 < count);
    ui_->addButton->setEnabled(ui_->commandChoice->count() > 0);
}

// Returns nothing when the sequence cannot be read; the user has been told by then, so callers
// just stop.
std::optional<BatchSequence> SequenceEditor::ReadOrWarn(const std::string& name) {
    try {
        return library_.Read(name);
    } catch (const Failure& failure) {
        QString file;
        try {
            // Finding the file's path can fail as well, for instance for the same reason as the
            // read; the message then gives the name in its place.
            file = FromUtf8(library_.FileOf(name).string());
        } catch (const Failure&) {
            file = FromUtf8(name);
        }
        Warn(tr("The sequence \"%1\" cannot be read.\n\n%2: %3")
                 .arg(FromUtf8(name), file, FromUtf8(failure.what())));
        return std::nullopt;
    }
}

void SequenceEditor::OnNew() {
    // The empty name marks the draft as new, for the window title and for Save.
    ShowEdit(BatchSequence(), std::string());
}

void SequenceEditor::OnEdit() {
    const std::optional<std::string> name = SelectedSequence();
    if (!name.has_value()) {
        return;
    }
    if (std::optional<BatchSequence> sequence = ReadOrWarn(*name)) {
        ShowEdit(std::move(*sequence), *name);
    }
}

void SequenceEditor::OnDelete() {
    const std::optional<std::string> name = SelectedSequence();
    if (!name.has_value()) {
        return;
    }
    const auto answer = QMessageBox::question(
        this, tr("Delete Sequence"), tr("Delete the sequence \"%1\" and its file?").arg(FromUtf8(*name)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        return;
    }
    try {
        library_.Remove(*name);
    } catch (const Failure& failure) {
        Warn(tr("The sequence \"%1\" cannot be deleted: %2").arg(FromUtf8(*name), FromUtf8(failure.what())));
    }
    // Runs after a failure too, so that the list shows what the library holds now.
    ShowList();
}

void SequenceEditor::OnRun() {
    const std::optional<std::string> name = SelectedSequence();
    if (!name.has_value()) {
        return;
    }
    // Read before the files are chosen, so that nobody picks files for a sequence that cannot be
    // read.
    const std::optional<BatchSequence> sequence = ReadOrWarn(*name);
    if (!sequence.has_value()) {
        return;
    }
    const QStringList chosen = chooseInputs_(this);
    if (chosen.isEmpty()) {
        return;
    }
    std::vector<std::string> inputs;
    for (const QString& input : chosen) {
        inputs.push_back(input.toStdString());
    }
    const SequenceRunOutcome outcome = RunSequence(*sequence, inputs, this);
    // A refusal is reported in place of a result, so the summary below is shown only for a run
    // that was not refused.
    if (!outcome.refusal.empty()) {
        Warn(tr("The sequence \"%1\" cannot run.\n\n%2").arg(FromUtf8(*name), Lines(outcome.refusal)));
        return;
    }
    QMessageBox result(outcome.errors.empty() ? QMessageBox::Information : QMessageBox::Warning,
                       tr("Run Sequence"), FromUtf8(outcome.Summary()), QMessageBox::Ok, this);
    result.setObjectName("runResult");
    if (!outcome.errors.empty()) {
        // The box itself stays short; the full error lines go into its details, one per line.
        result.setInformativeText(tr("Some documents or actions failed; see the details."));
        result.setDetailedText(Lines(outcome.errors));
    }
    result.exec();
}

void SequenceEditor::ShowEdit(BatchSequence sequence, std::string name) {
    draft_ = std::move(sequence);
    editing_ = std::move(name);
    modified_ = false;
    ui_->nameEdit->setText(FromUtf8(editing_));
    // Filled before ShowCommands, whose UpdateButtons enables the add button only when there is a
    // command to choose.
    FillCommandChoice();
    // Selects the first command, or none when the sequence is empty.
    ShowCommands(draft_.commands.empty() ? -1 : 0);
    ui_->pages->setCurrentWidget(ui_->editPage);
    setWindowTitle(editing_.empty() ? tr("New Sequence") : tr("Edit Sequence - %1").arg(FromUtf8(editing_)));
    ui_->nameEdit->setFocus();
}

void SequenceEditor::FillCommandChoice() {
    ui_->commandChoice->clear();
    for (const sdk::Command command : Commands().Globals()) {
        // The title is what the user sees; the name travels as the item's data, and OnAdd reads it
        // back from there.
        ui_->commandChoice->addItem(FromUtf8(CommandTitle(command)), FromUtf8(command->name));
    }
}

// Rebuilds the list from draft_ and selects the given row. A row out of range, such as -1, leaves
// nothing selected.
void SequenceEditor::ShowCommands(int selected) {
    QStringList titles;
    for (const SequenceCommand& command : draft_.commands) {
        titles << TitleOfCommand(command.name);
    }
    commands_.setStringList(titles);
    if (selected >= 0 && selected < titles.size()) {
        ui_->commandList->setCurrentIndex(commands_.index(selected));
    }
    UpdateButtons();
}

void SequenceEditor::OnAdd() {
    const std::string name = ui_->commandChoice->currentData().toString().toStdString();
    // An empty choice box has no current data, which reads as an empty name.
    if (name.empty()) {
        return;
    }
    std::optional<Cabinet> params;
    try {
        params = ShowCommandDialog(name, Cabinet());
    } catch (const Failure& failure) {
        Warn(tr("\"%1\" cannot be added: %2")
                 .arg(ui_->commandChoice->currentText(), FromUtf8(failure.what())));
        return;
    }
    // No parameters came back, so the draft stays as it was and is not marked as modified.
    if (!params.has_value()) {
        return;
    }
    draft_.commands.push_back({name, std::move(*params)});
    modified_ = true;
    ShowCommands(static_cast<int>(draft_.commands.size()) - 1);
}

void SequenceEditor::OnSettings() {
    const int row = SelectedCommand();
    if (row < 0) {
        return;
    }
    // A reference into the vector: it holds only while no command is added to or removed from the
    // draft, and nothing below does so before its last use.
    SequenceCommand& command = draft_.commands.at(static_cast<std::size_t>(row));
    std::optional<Cabinet> params;
    try {
        params = ShowCommandDialog(command.name, command.params);
    } catch (const Failure& failure) {
        Warn(tr("The settings of \"%1\" cannot be edited: %2")
                 .arg(TitleOfCommand(command.name), FromUtf8(failure.what())));
        return;
    }
    // Without a result the old parameters stay. With one, the draft counts as modified even if the
    // values are the same as before.
    if (params.has_value()) {
        command.params = std::move(*params);
        modified_ = true;
    }
    ShowCommands(row);
}

void SequenceEditor::OnRemove() {
    const int row = SelectedCommand();
    if (row < 0) {
        return;
    }
    draft_.commands.erase(draft_.commands.begin() + row);
    modified_ = true;
    // Selects the command that moved into the gap, or the new last one: removing row 2 of three
    // gives min(2, 1) = 1. Removing the only command gives min(0, -1) = -1, no selection.
    ShowCommands(std::min(row, static_cast<int>(draft_.commands.size()) - 1));
}

void SequenceEditor::OnMove(int by) {
    const int row = SelectedCommand();
    const int target = row + by;
    // row needs its own test: with nothing selected it is -1, and moving down would make the
    // target 0, which looks valid.
    if (row < 0 || target < 0 || target >= static_cast<int>(draft_.commands.size())) {
        return;
    }
    std::swap(draft_.commands.at(static_cast<std::size_t>(row)),
              draft_.commands.at(static_cast<std::size_t>(target)));
    modified_ = true;
    // The selection follows the moved command, so that repeated clicks carry the same one further.
    ShowCommands(target);
}

void SequenceEditor::OnSave() {
    const std::string name = ui_->nameEdit->text().trimmed().toStdString();
    try {
        // Save gets the name the draft was opened under as well as the new one, since the user may
        // have changed it in the name field.
        library_.Save(draft_, name, editing_);
    } catch (const Failure& failure) {
        Warn(tr("The sequence cannot be saved: %1").arg(FromUtf8(failure.what())));
        // Stays on the edit page with the draft untouched, so the user can change the name and try
        // again.
        return;
    }
    editing_ = name;
    modified_ = false;
    ShowList();
    // ShowList restores the former selection, which is not the saved sequence when that is new or
    // renamed, so it is selected here by name.
    const qsizetype row = sequences_.stringList().indexOf(FromUtf8(name));
    if (row >= 0) {
        ui_->sequenceList->setCurrentIndex(sequences_.index(static_cast<int>(row)));
    }
}

// Returns to the list page, asking first if the draft has changes. False means that the user chose
// to go on editing, and nothing has changed. draft_ keeps its old content until ShowEdit replaces
// it.
bool SequenceEditor::LeaveEdit() {
    if (modified_) {
        const auto answer =
            QMessageBox::question(this, tr("Edit Sequences"), tr("Discard the changes to this sequence?"),
                                  QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Discard) {
            return false;
        }
    }
    modified_ = false;
    ShowList();
    return true;
}

void SequenceEditor::Warn(const QString& text) {
    QMessageBox::warning(this, tr("Edit Sequences"), text);
}

}  // namespace host::window
