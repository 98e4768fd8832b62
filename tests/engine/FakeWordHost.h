// A host whose word finder serves words a test describes slot by slot, so
// the page-text assembly and the range mapping can be checked against
// exactly the attributes, spans, flags and quads that matter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/HostTypes.h"

namespace lintel::testing {

struct FakeSlot {
    std::int32_t span = 1;  // 0: no character starts at this slot
    std::uint16_t flags = 0;
    std::optional<sdk::FixedQuad> quad;
};

struct FakeWord {
    std::u16string text;
    std::uint16_t attributes = 0;
    std::vector<FakeSlot> slots;
};

// A word whose every unit is one slot, with quads laid out left to right
// from x (in points) on a baseline at y, each character 10 points wide and high.
FakeWord MakeWord(const std::u16string& text, std::uint16_t attributes, double x, double y = 700);

sdk::FixedQuad MakeQuad(double left, double bottom, double right, double top);

// While alive, the plug-in's tables point at this host, whose one page holds
// the given words. Restores the real host on destruction.
class FakeWordHost {
public:
    explicit FakeWordHost(std::vector<FakeWord> words);
    ~FakeWordHost();
    FakeWordHost(const FakeWordHost&) = delete;
    FakeWordHost& operator=(const FakeWordHost&) = delete;

    sdk::Document Document() const;
    sdk::Word WordAt(std::size_t index) const;
};

}  // namespace lintel::testing
