#include "plugin/ui/DistanceUnits.h"

#include <cmath>

namespace lintel {
namespace {

// Points per unit and the unit's shown precision, as the conversions of
// the units list have always used them.
constexpr double kCentimetersPerPoint = 0.0352777778;
constexpr double kMillimetersPerPoint = 0.352777778;
constexpr double kPointsPerCentimeter = 28.3464567;
constexpr double kPointsPerMillimeter = 2.83464567;
constexpr double kPointsPerInch = 72;

// Rounds to a grid of 1/steps.
double RoundTo(double value, double steps) {
    return RoundHalfAway(value * steps) / steps;
}

}  // namespace

double RoundHalfAway(double value) {
    // std::round already rounds halves away from zero, whatever the
    // floating-point rounding mode says.
    return std::round(value);
}

double PointsToShown(DistanceUnit unit, double points) {
    switch (unit) {
        case DistanceUnit::Inches:
            return RoundTo(points / kPointsPerInch, 100);
        case DistanceUnit::Centimeters:
            return RoundTo(points * kCentimetersPerPoint, 100);
        case DistanceUnit::Millimeters:
            return RoundTo(points * kMillimetersPerPoint, 10);
        case DistanceUnit::Points:
            break;
    }
    return RoundTo(points, 10);
}

double ShownToPoints(DistanceUnit unit, double shown) {
    switch (unit) {
        case DistanceUnit::Inches:
            return RoundTo(shown * kPointsPerInch, 10);
        case DistanceUnit::Centimeters:
            return RoundTo(shown * kPointsPerCentimeter, 10);
        case DistanceUnit::Millimeters:
            return RoundTo(shown * kPointsPerMillimeter, 10);
        case DistanceUnit::Points:
            break;
    }
    return RoundTo(shown, 10);
}

QString ShownText(double shown) {
    // Fifteen significant digits give back the decimal the rounding meant
    // (0.35, not 0.35000000000000003); a negative zero reads as 0.
    return QString::number(shown == 0 ? 0.0 : shown, 'g', 15);
}

}  // namespace lintel
