// The file choosers a dialog asks: the desktop's, or a test's answers in
// their place. An empty answer means the user cancelled.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace lintel {

struct CFileQuestion {
    QString caption;
    // The file or folder the chooser starts at.
    QString proposed;
    // Qt's form: "PDF Search Settings (*.pdfsearch);;All Files (*)".
    QString filter;
    // Appended to a name typed without one, for a file to save.
    QString defaultSuffix;
};

struct CFileQuestions {
    // A file to write; the chooser asks before replacing one.
    std::function<QString(QWidget* parent, const CFileQuestion& question)> saveFile;
    // An existing file to read.
    std::function<QString(QWidget* parent, const CFileQuestion& question)> openFile;

    // The desktop's file dialogs.
    static CFileQuestions Desktop();
};

}  // namespace lintel
