// The units an area's edges are shown in, and the rounding each keeps: the
// shown numbers are what the user types, so a value read back from the
// fields lands on the same grid it was shown on.
#pragma once

#include <QString>

#include <array>

namespace lintel {

enum class DistanceUnit { Inches = 0, Centimeters = 1, Millimeters = 2, Points = 3 };

struct DistanceUnitName {
    DistanceUnit unit;
    const char* name;
};

// In the order the units list shows them; each unit's number is what the
// profile keeps.
inline constexpr std::array<DistanceUnitName, 4> kDistanceUnits{{
    {DistanceUnit::Inches, "Inches"},
    {DistanceUnit::Centimeters, "Centimeters"},
    {DistanceUnit::Millimeters, "Millimeters"},
    {DistanceUnit::Points, "Points"},
}};

// Nearest integer, halves away from zero.
double RoundHalfAway(double value);

// Points as shown in unit: two decimals for inches and centimetres, one for
// millimetres and points.
double PointsToShown(DistanceUnit unit, double points);
// A shown value back to points, to one decimal.
double ShownToPoints(DistanceUnit unit, double shown);

// A shown value as a field holds it: no trailing zeros ("1", "7.5").
QString ShownText(double shown);

}  // namespace lintel
