#include "platform/host/window/WindowLaunch.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/window/MainWindow.h"

namespace host::window {
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayAvailable() {
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

int RunMainWindow(int& argc, char** argv, const std::vector<std::string>& files) {
    // Qt would abort without a display; say what to do instead.
    if (!DisplayAvailable()) {
        std::fputs(
            "lintel: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "lintel batch works without one\n",
            stderr);
        return 1;
    }
    const QApplication application(argc, argv);
    QApplication::setApplicationName("Lintel");
    // The documents plug-ins reach through the viewer's services are the
    // ones in the tabs.
    MainWindow window(ViewerDocuments());
    window.show();
    for (const std::string& file : files) {
        window.OpenFile(QString::fromStdString(file));
    }
    return QApplication::exec();
}

}  // namespace host::window
