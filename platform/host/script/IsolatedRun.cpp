/*
 * Forks a child that sends its messages back through a pipe. The child puts limits on itself, runs
 * the work and writes framed messages, while the parent gathers raw bytes until end of file, the
 * deadline or the size cap, then reaps the child and cuts the bytes into messages. End of file
 * doubles as the sign that the child is gone, so the parent has to close its own copy of the write
 * end before it reads. The way the child ended and the messages that arrived are reported
 * separately, so complete messages from a killed child still reach the caller.
 */
#include "platform/host/script/IsolatedRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/host/base/Files.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// A message on the wire: its kind, the length of its text, the text.
constexpr std::size_t kHeaderSize = 1 + sizeof(std::uint32_t);

// One write may take just part of the buffer, so the loop moves past what was taken and offers the
// rest; an interrupted call is repeated.
bool WriteAll(int descriptor, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The process's address space now, from /proc without allocating; 0 when unknown.
std::uint64_t CurrentAddressSpace() {
    const int descriptor = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return 0;
    }
    std::array<char, 64> text{};
    const ssize_t length = ::read(descriptor, text.data(), text.size() - 1);
    ::close(descriptor);
    // The first number in statm is the total size in pages, and parsing stops at the first other
    // character: "2500 600" with 4096-byte pages gives 10240000 bytes. A failed read leaves length
    // at -1, the loop does not run and the result is 0.
    std::uint64_t pages = 0;
    for (ssize_t i = 0;
         i < length && text[static_cast<std::size_t>(i)] >= '0' && text[static_cast<std::size_t>(i)] <= '9';
         ++i) {
        pages = pages * 10 + static_cast<std::uint64_t>(text[static_cast<std::size_t>(i)] - '0');
    }
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
}

// The CPU limit backs up the parent's clock, which kills the child first;
// the address space bound counts from what the child inherited, which under
// a sanitizer's shadow memory is far more than the work will use.
void LimitChild(const IsolationLimits& limits) {
    SetLimit(RLIMIT_CORE, 0, 0);
    // Rounded up with a second added, so that the limit lies beyond the wall-clock bound: 1500 ms
    // gives 2 + 1 = 3 seconds soft and 4 hard.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limits.wallTime).count() + 1;
    SetLimit(RLIMIT_CPU, static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds + 1));
    const std::uint64_t current = CurrentAddressSpace();
    // With the current size unknown, extraAddressSpace alone could lie below what is already
    // mapped, so no bound is set.
    if (current != 0) {
        const rlim_t bound = static_cast<rlim_t>(current + limits.extraAddressSpace);
        SetLimit(RLIMIT_AS, bound, bound);
    }
}

[[noreturn]] void RunChild(pid_t parent, const IsolationLimits& limits, FileDescriptor writeEnd,
                           const std::function<void(const MessageSink&)>& work) {
    // A host that goes away takes its script with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died between the fork and the prctl call, and then no signal would come;
    // a changed parent pid reveals it.
    if (::getppid() != parent) {
        ::_exit(3);
    }
    LimitChild(limits);
    int code = 0;
    try {
        work(MessageSink(writeEnd.get()));
    } catch (...) {
        // An exception must not leave this function, or the child would unwind into the parent's
        // code. EndOf turns the nonzero code into Failed.
        code = 1;
    }
    // Nothing of the parent's may run here: no exit handlers, no destructors
    // of statics, no flushing of the parent's buffered streams.
    ::_exit(code);
}

std::vector<ChildMessage> ParseMessages(std::string_view bytes) {
    std::vector<ChildMessage> messages;
    while (bytes.size() >= kHeaderSize) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + 1, sizeof length);
        // A message cut short by a kill is dropped here. With the 5-byte header, a text of 3 bytes
        // needs 8 in all. The loop condition keeps the subtraction from wrapping.
        if (bytes.size() - kHeaderSize < length) {
            break;
        }
        messages.push_back({bytes[0], std::string(bytes.substr(kHeaderSize, length))});
        bytes.remove_prefix(kHeaderSize + length);
    }
    return messages;
}

enum class Reading { EndOfFile, TimedOut, Flooded };

Reading ReadUntilClosed(const FileDescriptor& readEnd, Clock::time_point deadline, std::string& bytes) {
    std::array<char, 65536> chunk{};
    for (;;) {
        // Rounded up so that a remainder of 0.4 ms still waits 1 ms instead of counting as
        // expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return Reading::TimedOut;
        }
        pollfd waiting{readEnd.get(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            return Reading::EndOfFile;
        }
        // Poll ran out of time or was interrupted; either way the top of the loop works out afresh
        // what time is left.
        if (ready <= 0) {
            continue;
        }
        const ssize_t count = ::read(readEnd.get(), chunk.data(), chunk.size());
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return Reading::EndOfFile;
        }
        if (count == 0) {
            return Reading::EndOfFile;
        }
        // Checked before appending, so bytes never grows beyond kMaxChildReply.
        if (bytes.size() + static_cast<std::size_t>(count) > kMaxChildReply) {
            return Reading::Flooded;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(count));
    }
}

// Reap gives -1 when it has no status, and that must be tested first because the macros would
// decode it as if it were one.
ChildEnd EndOf(int status) {
    if (status != -1 && WIFEXITED(status)) {
        return WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
    }
    return status != -1 && WIFSIGNALED(status) ? ChildEnd::Crashed : ChildEnd::Failed;
}

}  // namespace

bool MessageSink::Send(char kind, std::string_view text) const {
    // Cutting the text at kMaxChildReply keeps the length within 32 bits. It travels in native
    // byte order, since both ends are the same program.
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxChildReply));
    std::array<char, kHeaderSize> header{};
    header[0] = kind;
    std::memcpy(header.data() + 1, &length, sizeof length);
    return WriteAll(descriptor_, header.data(), header.size()) && WriteAll(descriptor_, text.data(), length);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Kill();
        Reap();
    }
}

void ChildProcess::Kill() const {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
    }
}

int ChildProcess::Reap() {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(pid_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    // Once reaped, the number may be given to another process. Forgetting it turns later calls of
    // Kill and Reap, and the destructor, into no-ops.
    pid_ = -1;
    return reaped < 0 ? -1 : status;
}

ChildOutcome RunIsolated(const IsolationLimits& limits, const std::function<void(const MessageSink&)>& work) {
    std::array<int, 2> ends{};
    // Close-on-exec keeps programs started elsewhere in the host from holding the write end open,
    // which would delay end of file.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        throw sdk::HostError(sdk::kErrorGeneral, std::string("no pipe for a child: ") + std::strerror(errno));
    }
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    const pid_t parent = ::getpid();
    const Clock::time_point deadline = Clock::now() + limits.wallTime;
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw sdk::HostError(sdk::kErrorGeneral, std::string("no child process: ") + std::strerror(errno));
    }
    if (pid == 0) {
        readEnd.Close();
        RunChild(parent, limits, std::move(writeEnd), work);
    }
    ChildProcess child(pid);
    writeEnd.Close();

    std::string bytes;
    const Reading reading = ReadUntilClosed(readEnd, deadline, bytes);
    ChildOutcome outcome;
    if (reading != Reading::EndOfFile) {
        // The child may still be running, so the kill must come first; Reap alone would wait
        // without a bound.
        child.Kill();
        child.Reap();
        outcome.end = reading == Reading::TimedOut ? ChildEnd::TimedOut : ChildEnd::Flooded;
    } else {
        // The pipe closes when the child exits, so this wait is short.
        outcome.end = EndOf(child.Reap());
    }
    outcome.messages = ParseMessages(bytes);
    return outcome;
}

}  // namespace host
