#pragma once
// Texts of observed values for the user. Values are kept in fixed units
// (degrees Fahrenheit, inches of mercury, knots, whole degrees) and converted
// only here, into the units of a city's short unit codes. Codes are compared
// ignoring case. A value below -300 counts as missing (-999 marks absent
// numbers); -300 itself is still a value.

#include <QString>

namespace GlobalStuff {

// "F", "C" or "FC": one decimal, "FC" gives both scales ("72.0 °F (22.2 °C)").
// Empty for other codes and for a missing value.
QString ReturnTempText(double tempF, const QString& unitCode);
// "F", "C" or "FC" (Fahrenheit alone): one decimal. "N/A" for a missing value.
QString ReturnShortTemp(double tempF, const QString& unitCode);
// Whole degrees. The codes "F", "C", "FC"; with "NU" appended only the number,
// with "T" appended the unit tight to the number ("22°C"). "N/A" when missing.
QString ReturnIntegerTemp(double tempF, const QString& unitCode);
// "IM" hectopascals as a whole number, "MB" inches of mercury with two
// decimals (the two codes read the other way round, as every window does).
QString ReturnShortBarometer(double inHg, const QString& unitCode);
// Direction and speed without unit: "270°-11.5", "W-10.0", "VBL-5.1", "Calm".
// The first character of the code picks compass ("C") or degrees, the last the
// speed unit (M mph, K knots, S m/s, H km/h, else mph). -1 degrees is variable.
QString ReturnShortWind(double knots, const QString& unitCode, int directionDegrees,
                        const QString& compassText);

} // namespace GlobalStuff
