// What a dialog test stands on: the plug-in's tables imported from the real
// host of this process, every alert caught instead of shown, a profile of
// its own in a scratch folder, and screenshots written where a person finds
// them.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Session.h"
#include "platform/host/base/Host.h"
#include "plugin/host/HostServices.h"
#include "tests/fixtures/TempFolder.h"

namespace ui_test {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lintel::ImportHostTables(host::CoreTable()));
        host::ViewerState().alertNote = [this](const std::string& text) { alerts_.push_back(text); };
        host::ViewerState().alertConfirm = [this](const std::string& text) {
            alerts_.push_back(text);
            return confirmAnswer_;
        };
        ::setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
    }

    void TearDown() override {
        host::ViewerState().alertNote = nullptr;
        host::ViewerState().alertConfirm = nullptr;
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // Writes the widget as it looks now to <name>.png beside the test program.
    static void Screenshot(QWidget& widget, const QString& name) {
        widget.show();
        const QImage shot = widget.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(QString(LINTEL_SCREENSHOT_DIR) + "/" + name + ".png"));
    }

    host::Session session_;
    fixtures::TempFolder folder_;
    std::vector<std::string> alerts_;
    bool confirmAnswer_ = false;
};

}  // namespace ui_test
