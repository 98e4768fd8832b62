// Owns one host page handle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/HostTypes.h"
#include "plugin/host/HostHandle.h"

namespace lintel {

inline constexpr int kContentCounterCount = 53;
inline constexpr int kTextElementCounter = 1;
using ContentCounts = std::array<std::int32_t, kContentCounterCount>;

// An RGB colour, each component from 0 to 1 in 16.16 fixed point.
struct CRgbColour {
    sdk::Fixed red = 0;
    sdk::Fixed green = 0;
    sdk::Fixed blue = 0;
    friend bool operator==(const CRgbColour&, const CRgbColour&) = default;
};

// The texts and looks of an annotation CreateAnnotation writes; texts are
// UTF-8 and each is written only when not empty.
struct CAnnotationLooks {
    std::string title{};
    std::string subject{};
    std::string contents{};
    CRgbColour colour{};
    sdk::Fixed borderWidth = sdk::kFixedOne;
};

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

    // Adds an annotation of subtype (such as "Highlight" or "Text") to the
    // page, with looks, rect as its rectangle exactly as given, and points
    // (eight numbers per quad) as its quad points when there are any. The
    // page must be one of a document open in the host's viewer. False when
    // no page is held or the host raised.
    bool CreateAnnotation(const std::string& subtype, const CAnnotationLooks& looks,
                          const sdk::FixedRect& rect, const std::vector<sdk::Fixed>& points) noexcept;
    // An annotation over one quad, points being its eight numbers (tl, tr,
    // bl, br as h, v pairs), within the quad's bounds, border width 1 and no
    // texts. False for any other number of points.
    bool CreateHighlight(const std::string& subtype, const CRgbColour& colour,
                         const std::vector<sdk::Fixed>& points) noexcept;

    // Number of content elements by kind; counts[kTextElementCounter] > 0
    // tells that the page has text. Empty when no page is held.
    std::optional<ContentCounts> ContentStatistics();

private:
    static void ReleaseQuietly(sdk::Page page) noexcept;

    CHostHandle<sdk::Page, &ReleaseQuietly> page_;
};

}  // namespace lintel
