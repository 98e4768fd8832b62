// Ownership of one handle the host gave out: given back exactly once, when
// its owner goes or takes another, moved but never copied. Release is the
// host call that gives a handle back; it is noexcept because it runs in
// destructors (a host error inside it ends in HostErrorFrame).
#pragma once

#include <type_traits>
#include <utility>

namespace lintel {

template <typename Handle, auto Release>
requires std::is_nothrow_invocable_v<decltype(Release), Handle>
class CHostHandle {
public:
    CHostHandle() = default;
    explicit CHostHandle(Handle handle) noexcept : handle_(handle) {}
    ~CHostHandle() { Reset(); }
    CHostHandle(CHostHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    CHostHandle& operator=(CHostHandle&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.handle_, nullptr));
        }
        return *this;
    }
    CHostHandle(const CHostHandle&) = delete;
    CHostHandle& operator=(const CHostHandle&) = delete;

    Handle Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    // Gives back what was held (if anything) and holds handle instead.
    void Reset(Handle handle = nullptr) noexcept {
        const Handle previous = std::exchange(handle_, handle);
        if (previous != nullptr) {
            Release(previous);
        }
    }
    // Gives up ownership without giving the handle back.
    [[nodiscard]] Handle Take() noexcept { return std::exchange(handle_, nullptr); }

private:
    Handle handle_ = nullptr;
};

}  // namespace lintel
