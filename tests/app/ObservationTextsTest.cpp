/*
 * Runs the GlobalStuff text formatters for temperature, barometer and wind through tables of
 * value, unit code and exact expected text. Temperatures go in as Fahrenheit and wind speeds as
 * knots, and the code picks the output unit, in upper or lower case.
 */
#include "app/ObservationTexts.h"

#include <gtest/gtest.h>

using namespace GlobalStuff;

namespace {
struct Case {
  double value;
  const char* code;
  const char* text;
};
} // namespace

TEST(ObservationTexts, TemperatureText) {
  // A value of -300 is the lowest still shown; -300.01 gives an empty text. Numbers between -1 and
  // 1 lose their leading zero, so 32 °F becomes ".0 °C".
  const Case cases[] = {
      {72, "FC", "72.0 °F (22.2 °C)"},
      {72, "F", "72.0 °F"},
      {98.6, "C", "37.0 °C"},
      {72, "fc", "72.0 °F (22.2 °C)"},
      {-40, "FC", "-40.0 °F (-40.0 °C)"},
      {32, "C", ".0 °C"},
      {0.5, "F", ".5 °F"},
      {-300, "F", "-300.0 °F"},
      {-300.01, "F", ""},
      {-999, "FC", ""},
      {72, "K", ""},
      {72, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReturnTempText(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.text))
        << c.value << " " << c.code;
}

TEST(ObservationTexts, ShortTemperature) {
  // The -999 check comes before the code is looked at, so an unknown "K" still gives "N/A" there
  // but an empty text for 72.
  const Case cases[] = {
      {72, "FC", "72.0 °F"}, {72, "F", "72.0 °F"}, {72, "c", "22.2 °C"},     {-999, "C", "N/A"},
      {-999, "K", "N/A"},    {72, "K", ""},        {-300, "C", "-184.4 °C"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReturnShortTemp(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.text))
        << c.value << " " << c.code;
}

TEST(ObservationTexts, WholeDegreeTemperature) {
  // F wins over C when both are given. NU drops the unit and T only the space before it.
  const Case cases[] = {
      {71.6, "F", "72 °F"},
      {72, "C", "22 °C"},
      {72, "FC", "72 °F"},
      {72, "FNU", "72"},
      {72, "CNU", "22"},
      {72, "FCNU", "72"},
      {72, "FT", "72°F"},
      {72, "CT", "22°C"},
      {72, "fct", "72°F"},
      // Zero degrees still shows a digit.
      {32, "CNU", "0"},
      {32, "C", "0 °C"},
      {32.3, "CT", "0°C"},
      {0.3, "FNU", "0"},
      {-4, "C", "-20 °C"},
      {-999, "CT", "N/A"},
      {72, "K", ""},
      {72, "FCX", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReturnIntegerTemp(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.text))
        << c.value << " " << c.code;
}

TEST(ObservationTexts, ShortBarometer) {
  // IM converts (29.92 becomes 1013), while MB leaves the value alone with two decimals.
  const Case cases[] = {
      {29.92, "IM", "1013"}, {29.92, "MB", "29.92"}, {30, "mb", "30.00"}, {0.005, "IM", "0"},
      {-999, "IM", "N/A"},   {29.92, "HP", ""},      {29.92, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReturnShortBarometer(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.text))
        << c.value << " " << c.code;
}

TEST(ObservationTexts, ShortWind) {
  struct Wind {
    double knots;
    const char* code;
    int direction;
    const char* compass;
    const char* text;
  };
  // C as first letter shows the compass text, otherwise degrees; direction -1 gives VBL for both.
  // Only exactly 0 knots is "Calm": 0.04 still prints ".0". An unknown or absent unit counts as M,
  // where 10 knots become 11.5.
  const Wind cases[] = {
      {10, "DM", 270, "W", "270°-11.5"},
      {10, "CK", 270, "W", "W-10.0"},
      {10, "DS", -1, "W", "VBL-5.1"},
      {10, "CS", -1, "W", "VBL-5.1"},
      {12.3, "DH", 45, "NE", "45°-22.8"},
      {0, "DM", 270, "W", "Calm"},
      {0, "", -1, "", "Calm"},
      {0.04, "DM", 0, "N", "0°-.0"},
      {10, "M", 90, "E", "90°-11.5"},
      {10, "", 90, "E", "90°-11.5"},
      {10, "ck", 337, "NNW", "NNW-10.0"},
      {10, "DX", 5, "N", "5°-11.5"},
      {-10, "DK", 5, "N", "5°-10.0"},
  };
  for (const Wind& c : cases)
    EXPECT_EQ(ReturnShortWind(c.knots, QString::fromUtf8(c.code), c.direction,
                              QString::fromUtf8(c.compass)),
              QString::fromUtf8(c.text))
        << c.knots << " " << c.code << " " << c.direction;
}
