// What a user does to the rule editors beyond WidgetDriving.h: types a
// script; and a folder chooser that answers as a user would.
#pragma once

#include <QPlainTextEdit>
#include <QtTest/QTest>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/viewer/ViewerWindow.h"
#include "tests/ui/WidgetDriving.h"

namespace ui_test {

// Types the lines into the script box, Enter between them.
inline void TypeScript(QWidget& dialog, const std::vector<QString>& lines) {
    QPlainTextEdit& edit = Child<QPlainTextEdit>(dialog, "actionCodeEdit");
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(&edit, Qt::Key_Return);
        }
        QTest::keyClicks(&edit, lines[i]);
    }
}

// The host's window as far as the folder chooser goes: it answers with
// chosen (none: the user cancelled) and remembers what it was asked.
class ChoosingWindow final : public host::ViewerWindow {
public:
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start) override {
        titles.push_back(title);
        starts.push_back(start);
        return chosen;
    }
    bool ModalWindowIsOpen() const override { return false; }
    void* ParentWindow() const override { return nullptr; }
    void ShowView(host::DocumentView&) override {}

    std::optional<std::string> chosen;
    std::vector<std::string> titles;
    std::vector<std::string> starts;
};

}  // namespace ui_test
