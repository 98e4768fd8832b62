// The input files dialog played as a user plays it when a command asks for
// its files: "Add Files..." choosing one document, then OK.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "plugin/ui/DlgAddFiles.h"
#include "tests/ui/ModalPlayer.h"
#include "tests/ui/WidgetDriving.h"

namespace ui_test {

inline ModalPlayer::Step AddTheDocument(std::string document) {
    return [document = std::move(document)](QWidget& dialog) {
        auto* inputs = qobject_cast<lintel::CDlgAddFiles*>(&dialog);
        ASSERT_NE(inputs, nullptr) << dialog.windowTitle().toStdString();
        inputs->SetFileChooser(
            [document](QWidget*, const QString&) { return QStringList{QString::fromStdString(document)}; });
        Click(dialog, "addFilesButton");
        Ok(dialog);
    };
}

}  // namespace ui_test
