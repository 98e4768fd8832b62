// Runs a piece of work in a child process of the host, so that work the host
// cannot trust (a user's script) can neither hang nor crash it: the child
// gets bounds on CPU time and address space, the parent waits for it with a
// wall-clock bound, kills it when that passes, and always reaps it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct IsolationLimits {
    std::chrono::milliseconds wallTime{std::chrono::seconds(30)};
    // Address space the child may add to what it inherits.
    std::uint64_t extraAddressSpace = std::uint64_t{1} << 30;
};

// One message from the child: a kind the work chooses and its text.
struct ChildMessage {
    char kind = 0;
    std::string text;
};

// The child's end of the channel to the parent. Sending never allocates.
class MessageSink {
public:
    explicit MessageSink(int descriptor) : descriptor_(descriptor) {}
    // False once the parent stopped listening.
    bool Send(char kind, std::string_view text) const;

private:
    int descriptor_;
};

enum class ChildEnd {
    Finished,  // the work returned
    Failed,    // the work threw
    Crashed,   // a signal ended the child (a fault, or its CPU limit)
    TimedOut,  // killed when the wall-clock bound passed
    Flooded,   // killed for sending more than the parent takes
};

struct ChildOutcome {
    ChildEnd end = ChildEnd::Failed;
    std::vector<ChildMessage> messages;
};

// The parent takes at most this much from one child.
inline constexpr std::size_t kMaxChildReply = std::size_t{4} << 20;

// Runs work in a forked child. The child is a copy of a process that may
// have other threads, which do not exist in the child and may have held
// locks at the fork: work must build every object it uses afresh (a new
// MuPDF context, for one) and must not touch the parent's state. Raises
// sdk::HostError when the child cannot be started.
[[nodiscard]] ChildOutcome RunIsolated(const IsolationLimits& limits,
                                       const std::function<void(const MessageSink&)>& work);

// A child process, killed and reaped when the object goes unless reaped before.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Kill() const;
    // Waits until the child ends and gives its wait status; -1 when it
    // could not be reaped (it was reaped already, say).
    int Reap();

private:
    pid_t pid_;
};

}  // namespace host
