// "Select Input Files": the files and folders a run searches, in the order
// the user added them, each once. The folders the file and folder choosers
// last started in are kept in the module's profile. The caller takes the
// paths after the dialog was accepted.
//
// Control ids of the original template and the widgets that play them:
//   1068 addFilesButton    1071 addFolderButton    1069 removeButton
//   1029 hintLabel         1067 pathList           1070 counterLabel
//   1/2  buttonBox
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class DlgAddFiles;
}

namespace lintel {

class CPathListModel;

class CDlgAddFiles : public QDialog {
    Q_OBJECT

public:
    // Asks the user for existing files, starting in startFolder; the paths
    // chosen, in the order chosen, or none when cancelled.
    using FileChooser = std::function<QStringList(QWidget* parent, const QString& startFolder)>;

    static inline const QString kProfileSection = QStringLiteral("AddFiles");
    static inline const QString kFileFolderKey = QStringLiteral("AddFileInitDir");
    static inline const QString kFolderKey = QStringLiteral("AddFolder");

    explicit CDlgAddFiles(QWidget* parent);
    ~CDlgAddFiles() override;

    // Replaces the desktop's file chooser of "Add Files...".
    void SetFileChooser(FileChooser chooser) { chooseFiles_ = std::move(chooser); }

    std::vector<std::string> Paths() const;

private:
    void OnAddFiles();
    void OnAddFolder();
    void OnRemove();
    // Shows the paths again, keeping the selection where it was.
    void Refresh();
    void EnableButtons();

    std::unique_ptr<Ui::DlgAddFiles> ui_;
    CPathListModel* model_;
    QStringList paths_;
    FileChooser chooseFiles_;
};

}  // namespace lintel
