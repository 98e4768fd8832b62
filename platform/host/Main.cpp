#include "platform/host/batch/CommandLine.h"
#include "platform/host/window/WindowLaunch.h"

int main(int argc, char** argv) {
    return host::RunCommandLine(argc, argv, host::window::RunMainWindow);
}
