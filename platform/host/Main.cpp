#include "platform/host/batch/CommandLine.h"

int main(int argc, char** argv) {
    return host::RunCommandLine(argc, argv);
}
