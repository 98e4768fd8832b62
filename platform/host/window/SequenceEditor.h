// "Edit Sequences": the user's batch sequences, each a file the command line
// runs with `lintel batch --sequence FILE`. The list page makes, edits,
// deletes and runs them; the edit page names a sequence and orders its
// commands, whose settings each command edits in its own dialog.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QStringListModel>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/SequenceLibrary.h"

namespace Ui {
class SequenceEditor;
}

namespace host::window {

class SequenceEditor final : public QDialog {
    Q_OBJECT

public:
    // Asks for the files and folders a sequence runs over; none when the
    // user cancelled.
    using InputChooser = std::function<QStringList(QWidget* parent)>;

    // The sequences of folder, which is made when the first is saved.
    explicit SequenceEditor(std::filesystem::path folder, QWidget* parent = nullptr);
    ~SequenceEditor() override;

    // Replaces the desktop's file chooser of "Run...".
    void SetInputChooser(InputChooser chooser) { chooseInputs_ = std::move(chooser); }

    // The list page, as the folder holds the sequences now.
    void ShowList();

    // Escape on the edit page leaves the edit, not the window.
    void reject() override;

private:
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnRun();
    void OnAdd();
    void OnSettings();
    void OnRemove();
    void OnMove(int by);
    void OnSave();
    // False when the user kept the edit.
    bool LeaveEdit();

    void ShowEdit(BatchSequence sequence, std::string name);
    void ShowCommands(int selected);
    void FillCommandChoice();
    void UpdateButtons();
    std::optional<std::string> SelectedSequence() const;
    int SelectedCommand() const;
    // The sequence called name, or nothing after saying why it cannot be read.
    std::optional<BatchSequence> ReadOrWarn(const std::string& name);
    void Warn(const QString& text);

    std::unique_ptr<Ui::SequenceEditor> ui_;
    SequenceLibrary library_;
    QStringListModel sequences_;
    QStringListModel commands_;
    // The sequence on the edit page, and the name it was saved under (empty
    // while it is new).
    BatchSequence draft_;
    std::string editing_;
    bool modified_ = false;
    InputChooser chooseInputs_;
};

}  // namespace host::window
