// The window module's one export, which the program looks up by name.
#include <type_traits>

#include "platform/host/plugins/WindowModule.h"
#include "platform/host/window/WindowLaunch.h"

extern "C" __attribute__((visibility("default"))) int LintelRunWindow(int& argc, char** argv,
                                                                      const std::vector<std::string>& files) {
    return host::window::RunMainWindow(argc, argv, files);
}

static_assert(std::is_same_v<decltype(LintelRunWindow), host::WindowEntry>,
              "the export is called through host::WindowEntry");
