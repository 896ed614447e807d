#pragma once
// The one home of the unit factors. Observations are kept in degrees
// Fahrenheit, knots and inches of mercury; every conversion to what a user
// reads goes through here, so no window carries a factor of its own.

namespace Units {

constexpr double kMphPerKnot = 1.1508;
// Trend files give precipitation in inches.
constexpr double kMillimetresPerInch = 25.4;
constexpr double kMetresPerSecondPerKnot = 0.514444;
constexpr double kKmhPerKnot = 1.8520043;
constexpr double kMillibarsPerInHg = 33.864;
constexpr double kKmPerMile = 1.609347087886444;

constexpr double FahrenheitToCelsius(double f) { return (f - 32.0) * 5.0 / 9.0; }
constexpr double CelsiusToFahrenheit(double c) { return c * 9.0 / 5.0 + 32.0; }
constexpr double InchesToMillimetres(double inches) { return inches * kMillimetresPerInch; }
constexpr double KnotsToMph(double knots) { return knots * kMphPerKnot; }
constexpr double KnotsToMetresPerSecond(double knots) { return knots * kMetresPerSecondPerKnot; }
constexpr double KnotsToKmh(double knots) { return knots * kKmhPerKnot; }
constexpr double InHgToMillibars(double inHg) { return inHg * kMillibarsPerInHg; }
constexpr double MilesToKm(double miles) { return miles * kKmPerMile; }

} // namespace Units
