// The error a host operation raises. Plug-ins catch it in error frames.
#pragma once

#include <stdexcept>
#include <string>

namespace sdk {

// Visible by name so that a plug-in module catches what the host throws.
class __attribute__((visibility("default"))) HostError : public std::runtime_error {
public:
    HostError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

    int code() const noexcept { return code_; }

private:
    int code_;
};

// Error codes the host raises.
inline constexpr int kErrorGeneral = 1;
inline constexpr int kErrorFileOpen = 2;
inline constexpr int kErrorBadDocument = 3;
inline constexpr int kErrorBadPage = 4;
inline constexpr int kErrorBadHandle = 5;
inline constexpr int kErrorOutOfMemory = 6;
// The time the host allows for one document ran out; every later page
// request for the document fails the same way.
inline constexpr int kErrorTimeLimit = 7;

}  // namespace sdk
