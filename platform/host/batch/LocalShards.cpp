/*
 * Runs a batch split into shards, each a child process of this same program, and waits for all of
 * them. Each child gets its shard number and a results file in the scratch folder, and its
 * standard error is caught in a file there and passed on after it ends. The caller gets the
 * results files in shard order, nothing after Ctrl-C, or a Failure. A signal handler and a
 * process-wide flag carry the interrupt, so the folder and the handler have to last until the
 * children are done.
 */
#include "platform/host/batch/LocalShards.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/host/base/Failure.h"
#include "platform/host/batch/Shards.h"

extern char** environ;

namespace host {
namespace {

namespace fs = std::filesystem;

std::atomic<bool>& Interrupted() {
    static std::atomic<bool> interrupted{false};
    return interrupted;
}

// Ctrl-C reaches the shards too, which stop after the document at hand; the
// parent waits for them.
extern "C" void OnShardsInterrupt(int) {
    Interrupted().store(true);
}

// Catches Ctrl-C while it lives; the handler before is put back after.
class InterruptCatch {
public:
    // Clears the flag so that an interrupt from an earlier run does not count for this one.
    InterruptCatch() : previous_(std::signal(SIGINT, OnShardsInterrupt)) { Interrupted().store(false); }
    ~InterruptCatch() { std::signal(SIGINT, previous_); }
    InterruptCatch(const InterruptCatch&) = delete;
    InterruptCatch& operator=(const InterruptCatch&) = delete;

private:
    void (*previous_)(int);
};

// A spawned shard: its process and where its standard error went.
struct Child {
    pid_t pid = -1;
    fs::path messages;
};

// Starts a shard with no input, its standard output discarded and its standard error sent to the
// messages file. The argument pointers are borrowed from the strings, which have to stay unchanged
// until the spawn returns.
Child Spawn(const std::vector<std::string>& arguments, const fs::path& messages) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    Child child;
    child.messages = messages;
    // Starts the running executable itself, whatever argv[0] says. The error comes back as the
    // return value and not in errno.
    const int error = ::posix_spawn(&child.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw Failure(std::string("a shard cannot be started (") + std::strerror(error) + ")");
    }
    return child;
}

// Tries again when a signal, such as Ctrl-C, interrupts the wait; giving up there would leave the
// child unreaped. Returns -1 on failure, so callers test for that before they decode the status.
int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

// Says the shard's messages: all of them, or only those not the program's own.
void Relay(const fs::path& messages, bool all) {
    std::ifstream stream(messages);
    std::string line;
    while (std::getline(stream, line)) {
        if (all || !line.starts_with("lintel: ")) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
}

}  // namespace

ScratchFolder::ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in the string itself, so
    // afterwards pattern holds the real folder name.
    std::string pattern =
        (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp")) + "/lintel-shards-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw Failure("no scratch folder for the shards (" + std::string(std::strerror(errno)) + ")");
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

std::optional<std::vector<fs::path>> RunLocalShards(const ShardLaunch& launch, std::size_t count,
                                                    bool readAhead, const fs::path& folder) {
    const InterruptCatch interrupts;
    std::vector<Child> children;
    std::vector<fs::path> results;
    std::string failure;
    for (std::size_t index = 0; index < count; ++index) {
        const ShardSpec shard{index, count};
        // Files are numbered from 1 although the index starts at 0: three shards write
        // shard-1.results to shard-3.results.
        results.push_back(folder / ("shard-" + std::to_string(index + 1) + ".results"));
        std::vector<std::string> arguments = {"lintel", "--plug-ins=" + launch.plugIns.string(),
                                              launch.command, "--shard=" + ShardText(shard),
                                              "--results=" + results.back().string()};
        if (!readAhead) {
            arguments.push_back("--no-read-ahead");
        }
        arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
        try {
            children.push_back(
                Spawn(arguments, folder / ("shard-" + std::to_string(index + 1) + ".messages")));
        } catch (const Failure& error) {
            // The failure is kept and thrown later, because shards already started still have to
            // be waited for and are using the folder.
            failure = error.what();
            break;
        }
    }
    for (std::size_t index = 0; index < children.size(); ++index) {
        const int status = Wait(children[index].pid);
        const bool stopped =
            status >= 0 && Interrupted().load() && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
        // Exit status 2 means the shard could not do its work; 0 and 1 both count as having run. A
        // shard killed by SIGINT counts too if this process also saw the interrupt.
        const bool ran = stopped || (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) != 2);
        // A shard that did not run has all its messages shown, since the reason may be among the
        // program's own lines.
        Relay(children[index].messages, !ran);
        if (!ran && failure.empty()) {
            failure = "shard " + ShardText({index, count}) + " could not run";
        }
    }
    // Tested before the failure, so an interrupted run is reported as stopped even if a shard also
    // failed.
    if (Interrupted().load()) {
        return std::nullopt;
    }
    if (!failure.empty()) {
        throw Failure(failure);
    }
    return results;
}

}  // namespace host
