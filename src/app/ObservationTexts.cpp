/*
 * Turns observed numbers into display texts. Each function matches the city's unit code
 * case-insensitively through Is, converts if needed and formats the result. The temperature and
 * pressure functions test for a missing value before looking at the code, so the answer for a
 * missing value is the same under every code; an unmatched code falls through to an empty text.
 * Each body runs inside ErrorReport::Guarded, which also gets the function's name and an empty
 * text.
 */
#include "app/ObservationTexts.h"

#include "platform/ErrorReport.h"
#include "platform/Text.h"
#include "platform/Units.h"

namespace GlobalStuff {

namespace {

const QString kDegF = QStringLiteral("\u00B0F");
const QString kDegC = QStringLiteral("\u00B0C");
const QString kOneDecimal = QStringLiteral("-###.0");
const QString kWhole = QStringLiteral("-###");

bool IsMissing(double value) { return value < -300.0; }

double Celsius(double tempF) { return Units::FahrenheitToCelsius(tempF); }

bool Is(const QString& code, const char* name) { return txt::Equals(code, QLatin1String(name)); }

} // namespace

QString ReturnTempText(double tempF, const QString& unitCode) {
  return ErrorReport::Guarded(QStringLiteral("ReturnTempText"), QString(), [&]() -> QString {
    if (IsMissing(tempF)) return QString();
    if (Is(unitCode, "F")) return txt::Format(tempF, kOneDecimal) + QLatin1Char(' ') + kDegF;
    if (Is(unitCode, "C"))
      return txt::Format(Celsius(tempF), kOneDecimal) + QLatin1Char(' ') + kDegC;
    // Both numbers come from the same tempF, so the Celsius part carries no rounding from the
    // Fahrenheit part: 72.0 converts to 22.22 and shows as 22.2.
    if (Is(unitCode, "FC"))
      return txt::Format(tempF, kOneDecimal) + QLatin1Char(' ') + kDegF + QStringLiteral(" (") +
             txt::Format(Celsius(tempF), kOneDecimal) + QLatin1Char(' ') + kDegC + QLatin1Char(')');
    return QString();
  });
}

QString ReturnShortTemp(double tempF, const QString& unitCode) {
  return ErrorReport::Guarded(QStringLiteral("ReturnShortTemp"), QString(), [&]() -> QString {
    if (IsMissing(tempF)) return QStringLiteral("N/A");
    if (Is(unitCode, "F") || Is(unitCode, "FC"))
      return txt::Format(tempF, kOneDecimal) + QLatin1Char(' ') + kDegF;
    if (Is(unitCode, "C"))
      return txt::Format(Celsius(tempF), kOneDecimal) + QLatin1Char(' ') + kDegC;
    return QString();
  });
}

QString ReturnIntegerTemp(double tempF, const QString& unitCode) {
  return ErrorReport::Guarded(QStringLiteral("ReturnIntegerTemp"), QString(), [&]() -> QString {
    if (IsMissing(tempF)) return QStringLiteral("N/A");
    // Shared by the three Fahrenheit forms below. The Celsius forms convert tempF itself and not
    // this shortened text: 70.6 °F is 21.4 °C, while starting from 71 would give 21.7.
    const QString f = txt::Format(tempF, kWhole);
    if (Is(unitCode, "F") || Is(unitCode, "FC")) return f + QLatin1Char(' ') + kDegF;
    if (Is(unitCode, "C")) return txt::Format(Celsius(tempF), kWhole) + QLatin1Char(' ') + kDegC;
    if (Is(unitCode, "FNU") || Is(unitCode, "FCNU")) return f;
    if (Is(unitCode, "CNU")) return txt::Format(Celsius(tempF), kWhole);
    if (Is(unitCode, "FT") || Is(unitCode, "FCT")) return f + kDegF;
    if (Is(unitCode, "CT")) return txt::Format(Celsius(tempF), kWhole) + kDegC;
    return QString();
  });
}

QString ReturnShortBarometer(double inHg, const QString& unitCode) {
  return ErrorReport::Guarded(QStringLiteral("ReturnShortBarometer"), QString(), [&]() -> QString {
    if (IsMissing(inHg)) return QStringLiteral("N/A");
    if (Is(unitCode, "IM"))
      return txt::Format(Units::InHgToMillibars(inHg), QStringLiteral("###0"));
    if (Is(unitCode, "MB")) return txt::Format(inHg, QStringLiteral("###0.00"));
    return QString();
  });
}

QString ReturnShortWind(double knots, const QString& unitCode, int directionDegrees,
                        const QString& compassText) {
  return ErrorReport::Guarded(QStringLiteral("ReturnShortWind"), QString(), [&]() -> QString {
    // Tested first, so calm air shows neither direction nor speed, whatever the code and the
    // direction say.
    if (knots == 0.0) return QStringLiteral("Calm");

    QString text;
    // The variable mark must be tested before the code, or a degree code would print "-1°-".
    if (directionDegrees == -1)
      text = QStringLiteral("VBL-");
    else if (unitCode.startsWith(QLatin1Char('C'), Qt::CaseInsensitive))
      text = compassText + QLatin1Char('-');
    else
      text = QString::number(directionDegrees) + QStringLiteral("\u00B0-");

    // A one-letter code serves as both the direction and the speed letter.
    const QChar speed = unitCode.isEmpty() ? QChar() : unitCode.back().toUpper();
    // Miles per hour is the starting value, so "M", an empty code and an unlisted letter all keep
    // it. With 10 knots, "S" alone gives degrees and 5.1, while "C" alone gives the compass text
    // and 11.5.
    double value = Units::KnotsToMph(knots);
    if (speed == QLatin1Char('K'))
      value = knots;
    else if (speed == QLatin1Char('S'))
      value = Units::KnotsToMetresPerSecond(knots);
    else if (speed == QLatin1Char('H'))
      value = Units::KnotsToKmh(knots);
    return text + txt::Format(value, QStringLiteral("###.0"));
  });
}

} // namespace GlobalStuff
