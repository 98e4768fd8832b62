/*
 * Answers both questions with Qt's own file dialog: the two lambdas differ only in the accept mode
 * they hand to Ask.
 */
#include "plugin/ui/FileQuestions.h"

#include <QFileDialog>

namespace lintel {
namespace {

QString Ask(QWidget* parent, const CFileQuestion& question, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, question.caption, question.proposed, question.filter);
    dialog.setAcceptMode(mode);
    // Saving may name a file that does not exist yet; opening may not.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(question.defaultSuffix);
    // The list is tested as well, since constFirst needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

CFileQuestions CFileQuestions::Desktop() {
    return {
        .saveFile =
            [](QWidget* parent, const CFileQuestion& question) {
                return Ask(parent, question, QFileDialog::AcceptSave);
            },
        .openFile =
            [](QWidget* parent, const CFileQuestion& question) {
                return Ask(parent, question, QFileDialog::AcceptOpen);
            },
    };
}

}  // namespace lintel
