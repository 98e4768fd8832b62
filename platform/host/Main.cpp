/*
 * Runs the command line and returns its result as the exit code, with a callback that loads the
 * window module when called.
 */
#include "platform/host/batch/CommandLine.h"
#include "platform/host/plugins/WindowModule.h"

int main(int argc, char** argv) {
    return host::RunCommandLine(argc, argv, [] { return host::WindowRunner(host::LoadWindowModule()); });
}
