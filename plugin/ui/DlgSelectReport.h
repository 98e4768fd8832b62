// "Select Report File": where a batch run writes its search report. The
// caller gives the proposed path and takes the chosen one after OK.
//
// Control ids of the original template and the widgets that play them:
//   2031 pathLabel     2016 browseButton     1/2 buttonBox
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class DlgSelectReport;
}

namespace lintel {

class CDlgSelectReport : public QDialog {
    Q_OBJECT

public:
    // Asks where to save a report, proposing a path; the path chosen, or
    // an empty text when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;

    CDlgSelectReport(const std::string& path, QWidget* parent);
    ~CDlgSelectReport() override;

    // Replaces the desktop's file chooser of "Browse...".
    void SetFileChooser(FileChooser chooser) { choosePath_ = std::move(chooser); }

    const std::string& Path() const { return path_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnBrowse();
    void ShowPath();

    std::unique_ptr<Ui::DlgSelectReport> ui_;
    std::string path_;
    FileChooser choosePath_;
};

}  // namespace lintel
