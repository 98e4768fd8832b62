/*
 * Collects the values of the header block from the user database, the system clock and name, the
 * host and the compiler. The functions share no state, and a lookup that fails gives an empty
 * string instead of raising, so one missing value does not stop the report.
 */
#include "plugin/report/ReportHeader.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

constexpr std::size_t kComputerNameLength = 15;

std::string PasswordEntryName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user is no error to getpwuid_r: it returns 0 and leaves found null, so both are
    // tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr) {
        return {};
    }
    // pw_name points into buffer, so the name is copied out before the buffer goes.
    return found->pw_name;
}

std::string LoginName() {
    std::array<char, 256> name{};
    return ::getlogin_r(name.data(), name.size()) == 0 ? std::string(name.data()) : std::string();
}

}  // namespace

std::string ReportDate(std::time_t when) {
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr) {
        return {};
    }
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%m/%d/%y %H:%M:%S", &local);
    return std::string(text.data(), length);
}

std::string ReportUserName() {
    // The user the process runs as, as the desktop names the user; the login
    // name of the session only when the user database does not know it.
    std::string name = PasswordEntryName();
    return name.empty() ? LoginName() : name;
}

std::string ReportComputerName() {
    std::array<char, 256> name{};
    // The last byte is kept out of the call and stays zero, so the text ends even when a long name
    // is cut without a terminator.
    if (::gethostname(name.data(), name.size() - 1) != 0) {
        return {};
    }
    std::string text(name.data());
    if (text.size() > kComputerNameLength) {
        text.resize(kComputerNameLength);
    }
    return text;
}

std::string ReportHostVersion() {
    if (Host().core == nullptr) {
        return {};
    }
    const std::optional<std::uint32_t> version = HostTry([] { return Host().core->GetHostVersion(); });
    if (!version) {
        return {};
    }
    // The upper 16 bits are the major number, the lower 16 the minor: 0x00020003 gives "2.3".
    return std::to_string(*version >> 16) + "." + std::to_string(*version & 0xFFFF);
}

std::string ReportBuildDate() {
    return __DATE__;
}

}  // namespace lintel
