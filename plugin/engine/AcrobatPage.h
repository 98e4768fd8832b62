// Owns one host page handle (and, while statistics are counted, its content).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/sdk/HostTypes.h"

namespace lintel {

inline constexpr int kContentCounterCount = 53;
inline constexpr int kTextElementCounter = 1;
using ContentCounts = std::array<std::int32_t, kContentCounterCount>;

class CAcrobatPage {
public:
    CAcrobatPage() = default;
    explicit CAcrobatPage(sdk::Page page) : page_(page) {}
    ~CAcrobatPage();
    CAcrobatPage(const CAcrobatPage&) = delete;
    CAcrobatPage& operator=(const CAcrobatPage&) = delete;
    CAcrobatPage(CAcrobatPage&& other) noexcept;
    CAcrobatPage& operator=(CAcrobatPage&& other) noexcept;

    // Releases the page held (and its content), then holds the new one.
    void Attach(sdk::Page page);
    // Releases everything held; the wrapper is empty afterwards, also when the host raised.
    void Release();

    sdk::Page Handle() const { return page_; }
    bool IsEmpty() const { return page_ == nullptr; }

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
    void ReleaseContent();

    sdk::Page page_ = nullptr;
    sdk::PageContent content_ = nullptr;
    bool contentAcquired_ = false;
};

}  // namespace lintel
