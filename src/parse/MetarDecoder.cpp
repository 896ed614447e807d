#include "parse/MetarDecoder.h"

#include "platform/ErrorReport.h"
#include "platform/Units.h"

#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string_view>

// The decoder scans the report by hand over string views: a city decodes a
// report every few minutes, but a bulletin can hold hundreds and the City
// Manager may update dozens of cities at once, so no regular expression or
// temporary text is made per token. Every comparison ignores letter case, as
// observation files come in both cases.

namespace {

inline char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
inline char16_t upper(QChar c) { return upper(c.unicode()); }
inline bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
// \w of the bulletin heading: ASCII letters, digits and the underscore.
inline bool isWordChar(QChar c) {
  const char16_t u = upper(c);
  return (u >= u'A' && u <= u'Z') || isDigit(c) || u == u'_';
}

// `needle` is upper-case ASCII.
bool matchAt(QStringView s, qsizetype i, std::string_view needle) {
  const qsizetype m = qsizetype(needle.size());
  if (i < 0 || i + m > s.size()) return false;
  for (qsizetype j = 0; j < m; ++j)
    if (upper(s[i + j]) != char16_t(needle[size_t(j)])) return false;
  return true;
}

qsizetype find(QStringView s, std::string_view needle, qsizetype from = 0) {
  const qsizetype m = qsizetype(needle.size());
  if (m == 0) return -1;
  const char16_t first = char16_t(needle[0]);
  for (qsizetype i = std::max<qsizetype>(from, 0); i + m <= s.size(); ++i)
    if (upper(s[i]) == first && matchAt(s, i, needle)) return i;
  return -1;
}

bool contains(QStringView s, std::string_view needle) { return find(s, needle) >= 0; }

// Search for a text of any characters (the station), folding ASCII letters only.
qsizetype findText(QStringView s, QStringView needle, qsizetype from) {
  const qsizetype m = needle.size();
  if (m == 0) return -1;
  const char16_t first = upper(needle[0]);
  for (qsizetype i = std::max<qsizetype>(from, 0); i + m <= s.size(); ++i) {
    if (upper(s[i]) != first) continue;
    qsizetype j = 1;
    while (j < m && upper(s[i + j]) == upper(needle[j])) ++j;
    if (j == m) return i;
  }
  return -1;
}

QStringView trimBlanks(QStringView s) {
  qsizetype a = 0, b = s.size();
  while (a < b && s[a] == u' ') ++a;
  while (b > a && s[b - 1] == u' ') --b;
  return s.sliced(a, b - a);
}

// Clamped 0-based slice: out-of-range parts give the empty view.
QStringView slice(QStringView s, qsizetype from, qsizetype to) {
  from = std::clamp<qsizetype>(from, 0, s.size());
  to = std::clamp<qsizetype>(to, from, s.size());
  return s.sliced(from, to - from);
}

// The number at the start of a text: optional sign, digits, optional point and
// digits. `any` is false when the text holds no such number (or one too large
// to be a reading), which the decoders take as a missing value.
// A reading has a few digits; a longer number would overflow the unit
// conversions into infinity.
constexpr double kLargestReading = 1e15;

struct Num {
  double value = 0;
  bool any = false;
};

Num leadNum(QStringView s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  double v = 0;
  bool any = false;
  while (i < n && isDigit(s[i])) {
    v = v * 10 + (s[i].unicode() - u'0');
    any = true;
    ++i;
  }
  if (i < n && s[i] == u'.') {
    ++i;
    double scale = 1;
    while (i < n && isDigit(s[i]) && scale < 1e15) {
      v = v * 10 + (s[i].unicode() - u'0');
      scale *= 10;
      any = true;
      ++i;
    }
    v /= scale;
  }
  if (!any || !(v < kLargestReading)) return {};
  return {negative ? -v : v, true};
}

// Line ends and tabs become blanks, runs of blanks one blank, none at the ends.
QString normalise(const QString& raw) {
  QString out(raw.size(), Qt::Uninitialized);
  QChar* d = out.data();
  qsizetype k = 0;
  bool pendingBlank = false;
  for (const QChar ch : raw) {
    const char16_t c = ch.unicode();
    if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t') {
      pendingBlank = k > 0;
      continue;
    }
    if (pendingBlank) {
      d[k++] = QLatin1Char(' ');
      pendingBlank = false;
    }
    d[k++] = ch;
  }
  out.truncate(k);
  return out;
}

// The abbreviated heading of a following bulletin: a blank, "SA", two word
// characters and two digits (" SAUS70").
qsizetype findBulletinHeading(QStringView s, qsizetype from) {
  for (qsizetype i = from; i + 7 <= s.size(); ++i) {
    if (s[i] != u' ' || upper(s[i + 1]) != u'S' || upper(s[i + 2]) != u'A') continue;
    if (isWordChar(s[i + 3]) && isWordChar(s[i + 4]) && isDigit(s[i + 5]) && isDigit(s[i + 6]))
      return i;
  }
  return -1;
}

bool atTokenStart(QStringView s, qsizetype i) { return i == 0 || s[i - 1] == u' '; }
bool atTokenEnd(QStringView s, qsizetype i) { return i == s.size() || s[i] == u' '; }

// A "METAR" or "SPECI" word, which starts the next report.
bool isReportWordAt(QStringView s, qsizetype i) {
  return atTokenStart(s, i) && (matchAt(s, i, "METAR") || matchAt(s, i, "SPECI")) &&
         atTokenEnd(s, i + 5);
}

// Where the report found at `start` ends: just after its "=" terminator, or
// before the next report word or bulletin heading, whichever comes first. A
// file of several stations' reports must not lend one report another's groups.
qsizetype findReportEnd(QStringView s, qsizetype start) {
  const qsizetype heading = findBulletinHeading(s, start);
  const qsizetype limit = heading < 0 ? s.size() : heading;
  // The report's own first word is no next report.
  for (qsizetype i = start + 1; i < limit; ++i) {
    if (s[i] == u'=') return i + 1;
    if (isReportWordAt(s, i)) return i;
  }
  return limit;
}

bool allDigits(QStringView t, qsizetype from, qsizetype to) {
  if (from >= to || to > t.size()) return false;
  for (qsizetype i = from; i < to; ++i)
    if (!isDigit(t[i])) return false;
  return true;
}

// The variable wind direction group has exactly one shape, "150V210".
bool isVariableWindToken(QStringView t) {
  return t.size() == 7 && allDigits(t, 0, 3) && upper(t[3]) == u'V' && allDigits(t, 4, 7);
}

bool endsWithStatuteMiles(QStringView t) {
  return t.size() > 2 && upper(t[t.size() - 2]) == u'S' && upper(t[t.size() - 1]) == u'M';
}

// The fraction that may follow a whole number of miles: "1/2SM".
bool isMilesFraction(QStringView t) {
  if (!endsWithStatuteMiles(t)) return false;
  const qsizetype slash = t.indexOf(u'/');
  return slash > 0 && allDigits(t, 0, slash) && allDigits(t, slash + 1, t.size() - 2);
}

// The altimeter or pressure group, as "A2992", "A////" or "Q1012".
bool isPressureToken(QStringView t) {
  if (t.size() != 5 || (upper(t[0]) != u'A' && upper(t[0]) != u'Q')) return false;
  for (qsizetype i = 1; i < 5; ++i)
    if (!isDigit(t[i]) && t[i] != u'/') return false;
  return true;
}

bool isTrendWord(QStringView t) {
  for (const std::string_view w : {"BECMG", "TEMPO", "NOSIG"})
    if (t.size() == qsizetype(w.size()) && matchAt(t, 0, w)) return true;
  return false;
}

// The first position in [from, to) where a sky cover code starts.
qsizetype findSkyCode(QStringView s, qsizetype from, qsizetype to) {
  to = std::min(to, s.size());
  for (qsizetype i = std::max<qsizetype>(from, 0); i < to; ++i) {
    switch (upper(s[i])) {
    case u'V':
      if (matchAt(s, i, "VV")) return i;
      break;
    case u'S':
      if (matchAt(s, i, "SKC") || matchAt(s, i, "SCT")) return i;
      break;
    case u'C':
      if (matchAt(s, i, "CLR")) return i;
      break;
    case u'F':
      if (matchAt(s, i, "FEW")) return i;
      break;
    case u'B':
      if (matchAt(s, i, "BKN")) return i;
      break;
    case u'O':
      if (matchAt(s, i, "OVC")) return i;
      break;
    default:
      break;
    }
  }
  return -1;
}

bool hasSkyCode(QStringView token) { return findSkyCode(token, 0, token.size()) >= 0; }

// A temperature group token: "12/11", "M05/M07", "15/" (no dew point).
bool isTemperatureToken(QStringView t) {
  qsizetype i = 0;
  auto value = [&]() {
    if (i < t.size() && upper(t[i]) == u'M') ++i;
    if (i + 2 > t.size() || !isDigit(t[i]) || !isDigit(t[i + 1])) return false;
    i += 2;
    return true;
  };
  if (!value() || i >= t.size() || t[i] != u'/') return false;
  ++i;
  if (i == t.size()) return true;
  return value() && i == t.size();
}

// The working text of the report body, consumed token by token. A last token
// without a blank after it is a token like any other.
struct Cursor {
  QStringView s;
  qsizetype pos = 0;

  qsizetype tokenEnd() const {
    const qsizetype e = s.indexOf(u' ', pos);
    return e < 0 ? s.size() : e;
  }
  QStringView peek() const { return s.sliced(pos, tokenEnd() - pos); }
  void consume() {
    const qsizetype e = tokenEnd();
    pos = e < s.size() ? e + 1 : s.size();
  }
  bool atEnd() const { return pos >= s.size(); }
  // Start of the first temperature group token from here on, -1 when none.
  qsizetype findTemperatureToken() const {
    Cursor c = *this;
    while (!c.atEnd()) {
      if (isTemperatureToken(c.peek())) return c.pos;
      c.consume();
    }
    return -1;
  }
  // Start of the first pressure group or trend word from here on, the end of
  // the text when none: where weather and sky end in a report without a
  // temperature group.
  qsizetype findPressureOrTrend() const {
    Cursor c = *this;
    while (!c.atEnd()) {
      const QStringView t = c.peek();
      if (isPressureToken(t) || isTrendWord(t)) return c.pos;
      c.consume();
    }
    return s.size();
  }
};

// "T" and four digits, or eight when they follow, at the start of a remark.
QStringView findTemperatureRemark(QStringView rmk) {
  auto digits = [&](qsizetype from, qsizetype count) {
    if (from + count > rmk.size()) return false;
    for (qsizetype j = from; j < from + count; ++j)
      if (!isDigit(rmk[j])) return false;
    return true;
  };
  for (qsizetype i = 0; i + 5 <= rmk.size(); ++i) {
    if (upper(rmk[i]) != u'T' || !atTokenStart(rmk, i) || !digits(i + 1, 4)) continue;
    return rmk.sliced(i, digits(i + 5, 4) ? 9 : 5);
  }
  return {};
}

// "5", a tendency code 0 to 8 and three digits, at the start of a remark.
QStringView findPressureTendencyRemark(QStringView rmk) {
  for (qsizetype i = 0; i + 5 <= rmk.size(); ++i) {
    if (rmk[i] != u'5' || !atTokenStart(rmk, i)) continue;
    const char16_t code = rmk[i + 1].unicode();
    if (code < u'0' || code > u'8') continue;
    if (isDigit(rmk[i + 2]) && isDigit(rmk[i + 3]) && isDigit(rmk[i + 4])) return rmk.sliced(i, 5);
  }
  return {};
}

struct WeatherRow {
  std::string_view code;
  QLatin1String word;
};

constexpr WeatherRow kWeather[] = {
    {"DZ", QLatin1String("Drizzle")},
    {"RA", QLatin1String("Rain")},
    {"SN", QLatin1String("Snow")},
    {"SG", QLatin1String("Snow Grains")},
    {"IC", QLatin1String("Ice Crystals")},
    {"PL", QLatin1String("Ice Pellets")},
    {"GR", QLatin1String("Hail")},
    {"GS", QLatin1String("Small Hail")},
    {"UP", QLatin1String("Unknown Precip.")},
    {"TS", QLatin1String("Thunderstorm")},
    {"TSRA", QLatin1String("Thunderstorm & Rain")},
    {"TSSN", QLatin1String("Thunderstorm & Snow")},
    {"TSPL", QLatin1String("Thunderstorm & Ice Pellets")},
    {"TSGS", QLatin1String("Thunderstorm & Small Hail")},
    {"TSGR", QLatin1String("Thunderstorm & Hail")},
    {"SH", QLatin1String("Showers")},
    {"SHRA", QLatin1String("Rain Showers")},
    {"SHSN", QLatin1String("Snow Showers")},
    {"SHPL", QLatin1String("Shower of Ice Pellets")},
    {"SHGR", QLatin1String("Hail Shower")},
    {"SHGS", QLatin1String("Small Hail Shower")},
    {"FZDZ", QLatin1String("Freezing Drizzle")},
    {"FZRA", QLatin1String("Freezing Rain")},
    {"FZFG", QLatin1String("Freezing Fog")},
    {"BR", QLatin1String("Mist")},
    {"FG", QLatin1String("Fog")},
    {"FU", QLatin1String("Smoke")},
    {"VA", QLatin1String("Volcanic Ash")},
    {"DU", QLatin1String("Widespread Dust")},
    {"SA", QLatin1String("Sand")},
    {"HZ", QLatin1String("Haze")},
    {"PY", QLatin1String("Spray")},
    {"BLSN", QLatin1String("Blowing Snow")},
    {"BLSA", QLatin1String("Blowing Sand")},
    {"BLDU", QLatin1String("Blowing Dust")},
    {"BLPY", QLatin1String("Blowing Spray")},
    {"PO", QLatin1String("Sand/Dust Whirls")},
    {"SQ", QLatin1String("Squalls")},
    {"FC", QLatin1String("Funnel Cloud")},
    {"SS", QLatin1String("Sandstorm")},
    {"DS", QLatin1String("Duststorm")},
    {"DRSN", QLatin1String("Low Drifting Snow")},
    {"DRDU", QLatin1String("Low Drifting Dust")},
    {"DRSA", QLatin1String("Low Drifting Sand")},
    {"VCTS", QLatin1String("Thunderstorm In Vicinity")},
    {"VCSH", QLatin1String("Showers In Vicinity")},
    {"VCFG", QLatin1String("Fog In Vicinity")},
    {"VCBLSN", QLatin1String("Blowing Snow In Vicinity")},
    {"VCBLSA", QLatin1String("Blowing Sand In Vicinity")},
    {"VCBLDU", QLatin1String("Blowing Dust In Vicinity")},
    {"VCPO", QLatin1String("Sand/Dust Whirls In Vicinity")},
    {"VCSS", QLatin1String("Sandstorm In Vicinity")},
    {"VCDS", QLatin1String("Duststorm In Vicinity")},
    {"MIFG", QLatin1String("Shallow Fog")},
    {"PRFG", QLatin1String("Partial Fog")},
    {"BCFG", QLatin1String("Patches of Fog")},
};
constexpr size_t kLongestWeatherCode = 6;

// A group such as "SM" or "A" removed from a group text wherever it stands;
// without a copy in the usual case where it only leads or ends the group.
QStringView withoutCode(QStringView s, std::string_view code, QString& scratch) {
  const qsizetype m = qsizetype(code.size());
  qsizetype first = find(s, code);
  if (first < 0) return s;
  if (first == 0 && find(s, code, m) < 0) return s.sliced(m);
  if (first == s.size() - m) return s.first(first);
  scratch = s.toString();
  for (qsizetype i; (i = find(scratch, code)) >= 0;) scratch.remove(i, m);
  return scratch;
}

// Today's date in UTC: the local wall clock minus the local offset.
QDate utcToday() {
  return Clock::NowLocal().addSecs(-qint64(Clock::UTCOffsetMinutes()) * 60).date();
}

Date newDate(QDate day, int hour, int minute) {
  return Date::FromFields(day.year(), day.month(), day.day(), hour, minute);
}

} // namespace

// ---- report grammar -----------------------------------------------------------

bool MetarDecoder::DecodeThis(const QString& rawText, const QString& station) {
  return ErrorReport::Guarded(QStringLiteral("MetarDecoder:DecodeThis"), false,
                              [&]() -> bool { return decode(rawText, station, false); });
}

bool MetarDecoder::DecodeThisOld(const QString& rawText, const QString& station) {
  return ErrorReport::Guarded(QStringLiteral("MetarDecoder:DecodeThisOld"), false,
                              [&]() -> bool { return decode(rawText, station, true); });
}

void MetarDecoder::clearForReport() {
  // Everything a report may leave out starts missing, so a field never shows
  // the previous report's value.
  METARHead.clear();
  METARRMK.clear();
  ReportStation.clear();
  ReportTime.clear();
  WindReport.clear();
  VarWindReport.clear();
  VisibilityReport.clear();
  NewMETARString.clear();
  WeatherReport.clear();
  SkyReport.clear();
  TempReport.clear();
  AltimeterReport.clear();
  BetterTempReport.clear();
  CurrentTemp = kMissingValue;
  RH = kMissingValue;
  DewPoint = kMissingValue;
  Barometer = kMissingValue;
  SkyCondtions.clear();
  Weather.clear();
  Visibility = kMissingValue;
  GustSpeed = kMissingValue;
  WindSpeed = kMissingValue;
  WindDirection = kMissingValue;
  SkyConditionsNight.clear();
  WindChill = kMissingValue;
  HeatIndex = kMissingValue;
  UTCReportTime.reset();
  PressureTrendReport.clear();
  PressureTrend = QStringLiteral("Steady");
  SkyCoverDescription.clear();
  SkyCoverHeight.clear();
}

bool MetarDecoder::decode(const QString& rawText, const QString& stationIn, bool lastReport) {
  const QString station = trimBlanks(stationIn).toString();
  const QString text = normalise(rawText);

  // Find the report: the first METAR or SPECI of the station (the last ones
  // for the older variant), or the station alone in a file without the word.
  const QString metar = QStringLiteral("METAR ") + station;
  const QString speci = QStringLiteral("SPECI ") + station;
  qsizetype start = -1;
  qsizetype m = findText(text, metar, 0);
  if (!lastReport) {
    const qsizetype s = findText(text, speci, 0);
    start = (s >= 0 && (m < 0 || s < m)) ? s : m;
  } else {
    for (qsizetype next; m >= 0 && (next = findText(text, metar, m + 1)) >= 0;) m = next;
    qsizetype s = findText(text, speci, m >= 0 ? m + 1 : 0);
    for (qsizetype next; s >= 0 && (next = findText(text, speci, s + 1)) >= 0;) s = next;
    start = s >= 0 ? s : m;
  }
  bool insertWord = false;
  if (start < 0) {
    start = findText(text, station, 0);
    if (start < 0) return false;
    insertWord = true;
  }

  const qsizetype end = findReportEnd(text, start);
  const QStringView report = trimBlanks(QStringView(text).sliced(start, end - start));

  clearForReport();
  if (insertWord)
    NewMETARString = QStringLiteral("METAR ") + report;
  else
    NewMETARString = report.toString();

  // The terminator belongs to no group: "A2992=" is the altimeter "A2992".
  QStringView r = NewMETARString;
  if (r.endsWith(u'=')) r = trimBlanks(r.chopped(1));
  const qsizetype rmk = find(r, "RMK");
  if (rmk < 0) {
    METARHead = r.toString();
  } else {
    qsizetype headEnd = rmk;
    if (headEnd > 0 && r[headEnd - 1] == u' ') --headEnd;
    METARHead = r.first(headEnd).toString();
    qsizetype rmkStart = rmk + 3;
    if (rmkStart < r.size() && r[rmkStart] == u' ') ++rmkStart;
    METARRMK = r.sliced(rmkStart).toString();
  }

  const QStringView head = METARHead;
  Cursor c{head, 0};
  c.consume();
  ReportStation = c.peek().toString();
  c.consume();
  ReportTime = c.peek().toString();
  c.consume();
  DecodeTime();
  // A report that cannot be dated cannot be told fresh from stale.
  if (!UTCReportTime) return false;

  QStringView token = c.peek();
  if (contains(token, "AUTO") || contains(token, "COR")) {
    c.consume();
    token = c.peek();
  }
  if (contains(token, "KT")) {
    WindReport = token.toString();
    c.consume();
  }

  // Each group is read only at its own place: the variable wind direction
  // right after the wind, then the visibility. Automated stations often send
  // no visibility; a cloud, vertical visibility or vicinity weather group in
  // its place is read as what it is, and an "SM" further on is no visibility.
  token = c.peek();
  if (isVariableWindToken(token)) {
    VarWindReport = token.toString();
    c.consume();
  }
  token = c.peek();
  if (endsWithStatuteMiles(token)) {
    VisibilityReport = token.toString();
    c.consume();
  } else if (allDigits(token, 0, token.size())) {
    // A whole number of miles and a fraction: "1 1/2SM".
    Cursor fraction = c;
    fraction.consume();
    if (isMilesFraction(fraction.peek())) {
      VisibilityReport = head.sliced(c.pos, fraction.tokenEnd() - c.pos).toString();
      fraction.consume();
      c = fraction;
    }
  } else if (token.compare(QLatin1String("CAVOK"), Qt::CaseInsensitive) == 0) {
    // Visibility, cloud and weather all fine: no miles to read, no weather.
    c.consume();
  }
  DecodeWind();
  DecodeVis();

  // Runway visual range, in feet.
  if (contains(c.peek(), "FT")) c.consume();

  // Cloud groups of a trend after the temperature (BECMG SCT020) are not the
  // sky of the observation, so the sky is looked for before the temperature;
  // in a report without one, before the pressure group or the trend.
  const qsizetype temperature = c.findTemperatureToken();
  const qsizetype bodyEnd = temperature >= 0 ? temperature : c.findPressureOrTrend();
  const qsizetype sky = findSkyCode(head, c.pos, bodyEnd);
  if (sky >= 0) {
    WeatherReport = trimBlanks(head.sliced(c.pos, sky - c.pos)).toString();
    DecodeWeather();
    c.pos = sky;
    qsizetype skyEnd = sky;
    while (!c.atEnd()) {
      const QStringView t = c.peek();
      if (!hasSkyCode(t)) break;
      skyEnd = c.pos + t.size();
      c.consume();
    }
    SkyReport = head.sliced(sky, skyEnd - sky).toString();
    DecodeSky();
  } else {
    SkyReport.clear();
    DecodeSky();
    // A damaged temperature group ("/M02") still ends the weather; without
    // any, the weather runs up to the pressure group or the trend.
    qsizetype tempStart = temperature;
    if (tempStart < 0) {
      const qsizetype slash = head.indexOf(u'/', c.pos);
      if (slash >= 0 && slash < bodyEnd) {
        tempStart = slash;
        while (tempStart > c.pos && head[tempStart - 1] != u' ') --tempStart;
      } else {
        tempStart = bodyEnd;
      }
    }
    WeatherReport = trimBlanks(head.sliced(c.pos, tempStart - c.pos)).toString();
    DecodeWeather();
    c.pos = tempStart;
  }

  // The pressure group ("A////") is no temperature, even with a "/".
  token = c.peek();
  if ((c.pos < bodyEnd || c.pos == temperature) && token.contains(u'/')) {
    TempReport = token.toString();
    c.consume();
  }
  DecodeTemp();

  token = c.peek();
  if (!token.isEmpty() && upper(token[0]) == u'A') AltimeterReport = token.toString();
  DecodeAltimeter();

  BetterTempReport = findTemperatureRemark(METARRMK).toString();
  DecodeBetterTemp();
  PressureTrendReport = findPressureTendencyRemark(METARRMK).toString();
  DecodePressureTrend();

  CalcWCHIRH();
  TempRecode();
  // A report of only a station and a time ("NIL", or every group unreported)
  // gives the city nothing to show.
  return !IsMissingValue(WindSpeed) || !IsMissingValue(Visibility) || !Weather.isEmpty() ||
         !SkyCoverDescription.isEmpty() || !IsMissingValue(CurrentTemp) ||
         !IsMissingValue(DewPoint) || !IsMissingValue(Barometer);
}

// ---- wind, visibility and report time ---------------------------------------------

void MetarDecoder::DecodeTime() {
  UTCReportTime.reset();
  const QStringView t = ReportTime;
  if (t.size() < 6) return;
  for (qsizetype i = 0; i < 6; ++i)
    if (!isDigit(t[i])) return;
  auto two = [&](qsizetype i) {
    return (t[i].unicode() - u'0') * 10 + (t[i + 1].unicode() - u'0');
  };
  const int day = two(0), hour = two(2), minute = two(4);
  if (day < 1 || day > 31 || hour > 23 || minute > 59) return;

  // The group names only the day of the month: it is this UTC month's day
  // when that day has come, else the most recent past month that has it.
  const QDate today = utcToday();
  int year = today.year(), month = today.month();
  if (day > today.day()) {
    do {
      if (--month < 1) {
        month = 12;
        --year;
      }
    } while (day > QDate(year, month, 1).daysInMonth());
  }
  UTCReportTime = newDate(QDate(year, month, day), hour, minute);
}

void MetarDecoder::DecodeWind() {
  WindDirection = kMissingValue;
  WindSpeed = kMissingValue;
  GustSpeed = kMissingValue;
  const QStringView w = WindReport;
  if (w.isEmpty()) return;
  if (w.compare(QLatin1String("00000KT"), Qt::CaseInsensitive) == 0) {
    WindDirection = 0;
    WindSpeed = 0;
    GustSpeed = 0;
    return;
  }
  // Knots only: a speed in another unit would read as a wrong number.
  if (!contains(w, "KT")) return;

  const qsizetype unitEnd = w.size() - 2;
  const qsizetype g = find(w, "G");
  const Num speed = leadNum(g < 0 ? slice(w, 3, unitEnd) : slice(w, 3, g));
  if (!speed.any) return;
  WindSpeed = speed.value;
  GustSpeed = 0;
  if (g >= 0) {
    const Num gust = leadNum(slice(w, g + 1, unitEnd));
    if (gust.any) GustSpeed = gust.value;
  }
  const QStringView dir = w.first(std::min<qsizetype>(3, w.size()));
  if (dir.compare(QLatin1String("VRB"), Qt::CaseInsensitive) == 0) {
    WindDirection = -1;
  } else {
    const Num d = leadNum(dir);
    if (d.any) WindDirection = qint32(d.value);
  }
}

void MetarDecoder::DecodeVis() {
  Visibility = kMissingValue;
  QString scratch;
  QStringView v = withoutCode(VisibilityReport, "SM", scratch);
  // "P6SM": more than six miles, read as six.
  if (!v.isEmpty() && upper(v[0]) == u'P') v = v.sliced(1);
  if (v.isEmpty()) return;
  if (contains(v, "M")) {
    // "M1/4SM": less than a quarter of a mile.
    Visibility = 0.1;
    return;
  }
  if (!v.contains(u'/')) {
    const Num n = leadNum(v);
    if (n.any) Visibility = n.value;
    return;
  }
  QStringView whole = u"0";
  QStringView fraction = v;
  const qsizetype blank = v.indexOf(u' ');
  if (blank >= 0) {
    whole = v.first(blank);
    const qsizetype next = v.indexOf(u' ', blank + 1);
    fraction = slice(v, blank + 1, next < 0 ? v.size() : next);
  }
  const qsizetype slash = fraction.indexOf(u'/');
  if (slash < 0) return;
  const qsizetype slash2 = fraction.indexOf(u'/', slash + 1);
  const Num w = leadNum(whole);
  const Num num = leadNum(fraction.first(slash));
  const Num den = leadNum(slice(fraction, slash + 1, slash2 < 0 ? fraction.size() : slash2));
  if (!num.any || !den.any || den.value == 0) return;
  Visibility = (w.any ? w.value : 0) + num.value / den.value;
}

// ---- weather and sky ---------------------------------------------------------------

void MetarDecoder::DecodeWeather() {
  Weather.clear();
  const QStringView s = WeatherReport;
  qsizetype i = 0;
  while (i < s.size()) {
    qsizetype e = s.indexOf(u' ', i);
    if (e < 0) e = s.size();
    const QStringView token = s.sliced(i, e - i);
    i = e + 1;

    bool light = false, heavy = false, fits = true;
    char code[kLongestWeatherCode];
    size_t len = 0;
    for (const QChar ch : token) {
      if (ch == u'-') {
        light = true;
      } else if (ch == u'+') {
        heavy = true;
      } else if (len < kLongestWeatherCode && ch.unicode() < 128) {
        code[len++] = char(upper(ch));
      } else {
        fits = false;
      }
    }
    if (!fits || len == 0) continue;
    const std::string_view key(code, len);
    const auto row = std::find_if(std::begin(kWeather), std::end(kWeather),
                                  [&](const WeatherRow& r) { return r.code == key; });
    // A group the table does not know (a visibility in metres, "NSW",
    // "-RASN") adds nothing rather than a stray prefix or separator.
    if (row == std::end(kWeather)) continue;

    QLatin1String word = row->word;
    bool tornado = false;
    if (key == "FC" && heavy) {
      word = QLatin1String("Tornado");
      tornado = true;
    }
    if (!Weather.isEmpty()) Weather += QLatin1String(" / ");
    if (light)
      Weather += QLatin1String("Light ");
    else if (heavy && !tornado)
      Weather += QLatin1String("Heavy ");
    Weather += word;
  }
}

void MetarDecoder::DecodeSky() {
  SkyCoverDescription.clear();
  SkyCoverHeight.clear();
  // A report without sky groups has no sky wording of its own.
  SkyCondtions.clear();
  SkyConditionsNight.clear();
  const QStringView s = SkyReport;
  auto heightAt = [](QStringView token, qsizetype from) {
    const Num n = leadNum(slice(token, from, from + 3));
    return n.any ? qint32(n.value) : 0;
  };
  qsizetype i = 0;
  bool first = true;
  while (i < s.size()) {
    qsizetype e = s.indexOf(u' ', i);
    if (e < 0) e = s.size();
    const QStringView token = s.sliced(i, e - i);
    i = e + 1;
    if (token.isEmpty()) continue;

    const bool cb = contains(token, "CB");
    const bool tcu = contains(token, "TCU");
    QLatin1String layer, day("Unreported"), night("Unreported");
    qint32 height = 0;
    if (contains(token, "CLR") || contains(token, "SKC")) {
      layer = QLatin1String("Clear");
      height = heightAt(token, 3);
      day = QLatin1String("Sunny");
      night = QLatin1String("Clear");
    }
    if (contains(token, "FEW")) {
      layer = QLatin1String("Few");
      height = heightAt(token, 3);
      day = QLatin1String("Mostly Sunny");
      night = QLatin1String("Mostly Clear");
    }
    if (contains(token, "SCT")) {
      layer = QLatin1String("Scattered");
      height = heightAt(token, 3);
      day = QLatin1String("Partly Sunny");
      night = QLatin1String("Partly Cloudy");
    }
    if (contains(token, "BKN")) {
      layer = QLatin1String("Broken");
      height = heightAt(token, 3);
      day = night = QLatin1String("Mostly Cloudy");
    }
    if (contains(token, "OVC")) {
      layer = QLatin1String("Overcast");
      height = heightAt(token, 3);
      day = night = QLatin1String("Overcast");
    }
    if (contains(token, "VV")) {
      layer = QLatin1String("Overcast");
      height = heightAt(token, 2);
      day = night = QLatin1String("Overcast");
    }

    QString entry = layer;
    if (cb) entry += QLatin1String(" (CB)");
    if (tcu) entry += QLatin1String(" (TCU)");
    SkyCoverDescription.append(entry);
    SkyCoverHeight.append(height);

    if (first) {
      const QLatin1String ending = cb    ? QLatin1String(" with Cumulonimbus Clouds")
                                   : tcu ? QLatin1String(" with Towering Cumulus Clouds")
                                         : QLatin1String(" Skies");
      SkyCondtions = day + ending;
      SkyConditionsNight = night + ending;
      first = false;
    }
  }
}

// ---- temperature, pressure and derived values -----------------------------------

void MetarDecoder::DecodeTemp() {
  CurrentTemp = kMissingValue;
  DewPoint = kMissingValue;
  const QStringView t = TempReport;
  if (t.isEmpty()) return;
  auto degrees = [](QStringView part) -> double {
    if (part.isEmpty()) return kMissingValue;
    QString scratch;
    const bool minus = contains(part, "M");
    const Num n = leadNum(minus ? withoutCode(part, "M", scratch) : part);
    if (!n.any) return kMissingValue;
    return minus ? -n.value : n.value;
  };
  const qsizetype slash = t.indexOf(u'/');
  if (slash < 0) {
    CurrentTemp = degrees(t);
    return;
  }
  const qsizetype slash2 = t.indexOf(u'/', slash + 1);
  CurrentTemp = degrees(t.first(slash));
  DewPoint = degrees(slice(t, slash + 1, slash2 < 0 ? t.size() : slash2));
}

void MetarDecoder::DecodeAltimeter() {
  Barometer = kMissingValue;
  if (AltimeterReport.isEmpty()) return;
  QString scratch;
  const Num n = leadNum(withoutCode(AltimeterReport, "A", scratch));
  if (n.any) Barometer = n.value / 100;
}

void MetarDecoder::DecodeBetterTemp() {
  const QStringView b = BetterTempReport;
  if (b.size() < 5) return;
  auto tenths = [&](qsizetype signAt) -> double {
    const Num n = leadNum(slice(b, signAt + 1, signAt + 4));
    const double sign = b[signAt] == u'1' ? -1 : 1;
    return n.any ? n.value * sign / 10 : kMissingValue;
  };
  const double t = tenths(1);
  if (!IsMissingValue(t)) CurrentTemp = t;
  if (b.size() == 9) {
    const double d = tenths(5);
    if (!IsMissingValue(d)) DewPoint = d;
  }
}

void MetarDecoder::DecodePressureTrend() {
  const QStringView p = PressureTrendReport;
  PressureTrend = QStringLiteral("Steady");
  if (p.size() < 2) return;
  const bool noChange = p.size() >= 3 && p.last(3) == u"000";
  switch (p[1].unicode()) {
  case u'0':
    if (!noChange) PressureTrend = QStringLiteral("Rising");
    break;
  case u'1':
  case u'2':
  case u'3':
    PressureTrend = QStringLiteral("Rising");
    break;
  case u'5':
    if (!noChange) PressureTrend = QStringLiteral("Falling");
    break;
  case u'6':
  case u'7':
  case u'8':
    PressureTrend = QStringLiteral("Falling");
    break;
  default:
    break;
  }
}

void MetarDecoder::CalcWCHIRH() {
  const double v = KTToMPH(WindSpeed);
  const double t = CToF(CurrentTemp);
  const bool haveTemp = !IsMissingValue(CurrentTemp);

  RH = kMissingValue;
  if (haveTemp && DewPoint > -200 && 237.7 + CurrentTemp != 0 && 237.7 + DewPoint != 0) {
    auto e = [](double x) { return 6.11 * std::pow(10.0, 7.5 * x / (237.7 + x)); };
    const double et = e(CurrentTemp);
    const double rh = et != 0 ? e(DewPoint) / et * 100 : kMissingValue;
    if (std::isfinite(rh)) RH = rh;
  }

  WindChill = kMissingValue;
  if (v > 3 && t <= 50 && haveTemp) {
    const double v16 = std::pow(v, 0.16);
    const double wc = 35.74 + 0.6215 * t - 35.75 * v16 + 0.4275 * t * v16;
    if (std::isfinite(wc)) WindChill = FToC(wc);
  }

  HeatIndex = kMissingValue;
  if (t >= 80 && RH >= 40) {
    const double r = RH;
    const double hi = -42.379 + 2.04901523 * t + 10.14333127 * r - 0.22475541 * t * r -
                      6.83783e-3 * t * t - 5.481717e-2 * r * r + 1.22874e-3 * t * t * r +
                      8.5282e-4 * t * r * r - 1.99e-6 * t * t * r * r;
    if (std::isfinite(hi)) HeatIndex = FToC(hi);
  }
}

double MetarDecoder::FToC(double f) { return Units::FahrenheitToCelsius(f); }
double MetarDecoder::CToF(double c) { return Units::CelsiusToFahrenheit(c); }
double MetarDecoder::KTToMPH(double kt) { return Units::KnotsToMph(kt); }

void MetarDecoder::TempRecode() {
  for (double* value : {&CurrentTemp, &DewPoint, &WindChill, &HeatIndex})
    if (!IsMissingValue(*value)) *value = CToF(*value);
}
