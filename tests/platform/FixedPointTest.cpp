// The host's conversion of points to fixed-point numbers for plug-ins:
// halves go away from zero, and what lies outside the range stays at its
// ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/host/plugins/TableInstances.h"

namespace host {
namespace {

TEST(FixedPointTest, PointsRoundToTheNearestFixedHalvesAwayFromZero) {
    constexpr double kUnit = 1.0 / 65536;
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        double points;
        std::int32_t fixed;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {1.0, 65536},
        {-72.25, -72 * 65536 - 16384},
        {0.5 * kUnit, 1},
        {-0.5 * kUnit, -1},
        {2.5 * kUnit, 3},
        {-2.5 * kUnit, -3},
        {0.49999 * kUnit, 0},
        {-0.49999 * kUnit, 0},
        {1.50001 * kUnit, 2},
        {(kMax - 0.6) * kUnit, kMax - 1},
        {(kMax - 0.5) * kUnit, kMax},
        {32768.0, kMax},
        {1e300, kMax},
        {std::numeric_limits<double>::infinity(), kMax},
        {(kMin + 0.6) * kUnit, kMin + 1},
        {(kMin + 0.5) * kUnit, kMin},
        {-32768.0, kMin},
        {-1e300, kMin},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::nan(""), 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.points);
        EXPECT_EQ(SupportTableInstance().DoubleToFixed(test.points), test.fixed);
    }
}

}  // namespace
}  // namespace host
