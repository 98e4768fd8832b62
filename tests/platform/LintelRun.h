// Runs the host program `lintel` as a person would from a shell: its own
// process, standard output and error caught in files, the exit status.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/ScopedEnvironment.h"

namespace host::testing {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs program with its output in files of folder.
inline Outcome RunProgram(const std::string& program, const std::filesystem::path& folder,
                          const std::vector<std::string>& arguments) {
    const std::string out = (folder / "stdout.txt").string();
    const std::string err = (folder / "stderr.txt").string();
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (std::freopen(out.c_str(), "w", stdout) == nullptr ||
            std::freopen(err.c_str(), "w", stderr) == nullptr) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int wait = 0;
    ::waitpid(child, &wait, 0);
    return {WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, lintel::testing::ReadBytes(out),
            lintel::testing::ReadBytes(err)};
}

// Runs the program of the build tree with its output in files of folder.
inline Outcome RunLintel(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    return RunProgram(LINTEL_PROGRAM, folder, arguments);
}

// A test of the program in a folder of its own, which is also its home and
// holds its configuration, so that no run sees the user's own settings.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        environment_.Set("XDG_CONFIG_HOME", Path("config"));
        environment_.Set("HOME", folder_.path().string());
        // Searches fill a page-text cache: the test's own, never the user's.
        environment_.Set("XDG_CACHE_HOME", Path("cache"));
        // The plug-in of this build, whatever the shell that runs the tests names.
        environment_.Set("LINTEL_PLUGIN_PATH", std::nullopt);
        // Without a display the window cannot open, so a test that asks for
        // it sees the refusal rather than a window waiting for a person.
        for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment_.Set(display, std::nullopt);
        }
    }

    std::string Path(const std::string& relative) const { return (folder_.path() / relative).string(); }
    Outcome Run(const std::vector<std::string>& arguments) const {
        return RunLintel(folder_.path(), arguments);
    }

    fixtures::TempFolder folder_;
    ScopedEnvironment environment_;
};

}  // namespace host::testing
