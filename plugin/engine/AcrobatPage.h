// Owns one host page handle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/sdk/HostTypes.h"
#include "plugin/host/HostHandle.h"

namespace lintel {

inline constexpr int kContentCounterCount = 53;
inline constexpr int kTextElementCounter = 1;
using ContentCounts = std::array<std::int32_t, kContentCounterCount>;

class CAcrobatPage {
public:
    CAcrobatPage() = default;
    explicit CAcrobatPage(sdk::Page page) : page_(page) {}

    // Releases the page held, then holds the new one.
    void Attach(sdk::Page page);
    // Releases the page held, raising what the host raises; the wrapper is
    // empty afterwards either way.
    void Release();

    sdk::Page Handle() const { return page_.Get(); }
    bool IsEmpty() const { return !page_; }

    // 0, 90, 180 or 270; 0 for an empty wrapper.
    std::int32_t Rotation() const;
    // 0-based index, or -1 when no page is held.
    std::int32_t PageNumber() const;
    std::optional<sdk::FixedRect> CropBox() const;

    std::optional<sdk::FixedRect> ViewToUser(const sdk::FixedRect& view) const;
    std::optional<sdk::FixedRect> UserToView(const sdk::FixedRect& user) const;

    // Number of content elements by kind; counts[kTextElementCounter] > 0
    // tells that the page has text. Empty when no page is held.
    std::optional<ContentCounts> ContentStatistics();

private:
    static void ReleaseQuietly(sdk::Page page) noexcept;

    CHostHandle<sdk::Page, &ReleaseQuietly> page_;
};

}  // namespace lintel
