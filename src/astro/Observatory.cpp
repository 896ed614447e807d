#include "astro/Observatory.h"

#include "astro/Common.h"
#include "astro/LunarTerms.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

using namespace Common;

namespace {

// Dates are made by copying and setting fields: a Date made from scratch asks
// the system for its zone, which would cost more than the astronomy.
Date atClock(const Date& d, int dayOffset, int hour, int minute = 0, int second = 0) {
  Date out = d;
  out.SetSecond(second);
  out.SetMinute(minute);
  out.SetHour(hour);
  if (dayOffset != 0) out.SetDay(out.Day() + dayOffset);
  return out;
}

Date noEvent(const Date& like) {
  Date out = like;
  out.SetTotalSeconds(0);
  return out;
}

Date plusSeconds(const Date& d, double seconds) {
  Date out = d;
  out.SetTotalSeconds(d.TotalSeconds() + seconds);
  return out;
}

} // namespace

Observatory::Observatory() = default;

Observatory::Observatory(const Date& date, double latitude_, double longitude_, int utcOffset)
    : LocalDate(date), Rise(date), Set(date), StartCT(date), StartAT(date), StartNT(date),
      EndCT(date), EndAT(date), EndNT(date), Moonrise(date), Moonset(date) {
  latitude = latitude_;
  longitude = -longitude_;
  // In double: the negation of the most negative int does not fit an int.
  TZ = -double(utcOffset);
  Moonrise = atClock(LocalDate, 0, LocalDate.Hour());
  Moonset = Moonrise;
  SunCalc();
  MoonCalc();
  // TZ is a whole number of minutes; only the one offset that has no int
  // negation needs the clamp.
  const int tz = int(std::clamp(TZ, double(INT_MIN), double(INT_MAX)));
  MoonPhaseData = std::make_shared<CMoonPhases>(LocalDate, tz);
}

Date Observatory::EventDate(const Date& day, double hours) {
  const double whole = std::floor(hours);
  Date d = atClock(day, 0, int(whole));
  d.SetTotalSeconds(d.TotalSeconds() + (hours - whole) * 3600);
  if (d.Second() >= 30) {
    d.SetSecond(0);
    d.SetMinute(d.Minute() + 1);
  } else {
    d.SetSecond(0);
  }
  return d;
}

void Observatory::SunCalc() {
  LocalDate = atClock(LocalDate, 0, 12);
  const double s = local_sidereal(LocalDate, TZ, longitude);
  Earth_Helios();
  radecr();
  double m = RA + 12 - s;
  if (m < 0) m += 24;
  if (m > 24) m -= 24;

  struct Pair {
    double h0;
    Date* rise;
    Date* set;
  };
  const Pair pairs[] = {{-0.833, &Rise, &Set},
                        {-6, &StartCT, &EndCT},
                        {-12, &StartNT, &EndNT},
                        {-18, &StartAT, &EndAT}};
  for (const Pair& p : pairs) {
    const double cosH = (sind(p.h0) - sind(latitude) * sind(Dec)) / (cosd(latitude) * cosd(Dec));
    // Written so that a NaN, like a Sun that never reaches h0, gives no event.
    if (cosH >= -1 && cosH <= 1) {
      const double h = acosd(cosH) / 15;
      const double rise = m - h < 0 ? 24 + m - h : m - h;
      const double set = m + h > 24 ? m + h - 24 : m + h;
      *p.rise = EventDate(LocalDate, rise);
      *p.set = EventDate(LocalDate, set);
    } else {
      *p.rise = noEvent(LocalDate);
      *p.set = noEvent(LocalDate);
    }
  }
}

void Observatory::Earth_Helios() {
  const double t = (JD(LocalDate, TZ) - 2451545.0) / 36525;
  const double t2 = t * t, t3 = t2 * t;
  const double l = ReduceAngle(100.466449 + 36000.7698231 * t + 0.00030368 * t2 + 0.000000021 * t3);
  const double a = 1.000001018;
  const double e = 0.01670862 - 0.000042037 * t - 0.0000001236 * t2 + 0.00000000004 * t3;
  const double p = ReduceAngle(102.937348 + 1.7195269 * t + 0.00045962 * t2 + 0.000000499 * t3);
  const double m = ReduceAngle(l - p);
  const double w = ReduceAngle(l - m);
  const double k = kDegreesPerRadian;
  const double e0 = m + e * k * sind(m) * (1 + e * cosd(m));
  const double ea = e0 - (e0 - e * k * sind(e0) - m) / (1 - e * cosd(e0));
  const double xv = a * (cosd(ea) - e);
  const double yv = a * std::sqrt(1 - e * e) * sind(ea);
  const double rv = std::sqrt(xv * xv + yv * yv);
  const double v = ReduceAngle(atan2d(yv, xv));
  const double u = v + w;
  xeclip = rv * cosd(u);
  yeclip = rv * sind(u);
  zeclip = 0;
}

void Observatory::radecr() {
  const double eps = 23.4393 - 0.000000003563 * (JD(LocalDate, TZ) - 2451543.5);
  const double xs = -xeclip, ys = -yeclip, zs = -zeclip;
  const double xe = xs;
  const double ye = ys * cosd(eps) - zs * sind(eps);
  const double ze = ys * sind(eps) + zs * cosd(eps);
  RA = ReduceAngle(atan2d(ye, xe)) / 15;
  Dec = atan2d(ze, std::sqrt(xe * xe + ye * ye));
  r = std::sqrt(xe * xe + ye * ye + ze * ze);
}

// The three series add one term per table row, in the published order. E is
// raised to the power |M multiplier|.
double Observatory::CalcSigmal(double D, double M, double Mp, double F, double T) {
  const double e = 1 - 0.002516 * T - 0.0000074 * T * T;
  const double ePow[3] = {1, e, e * e};
  double sum = 0;
  for (const auto& row : LunarTerms::Table47A) {
    if (row.SigmaL == 0) continue;
    sum +=
        row.SigmaL * ePow[std::abs(row.M)] * sind(row.D * D + row.M * M + row.Mp * Mp + row.F * F);
  }
  return sum;
}

double Observatory::CalcSigmar(double D, double M, double Mp, double F, double T) {
  const double e = 1 - 0.002516 * T - 0.0000074 * T * T;
  const double ePow[3] = {1, e, e * e};
  double sum = 0;
  for (const auto& row : LunarTerms::Table47A) {
    if (row.SigmaR == 0) continue;
    sum +=
        row.SigmaR * ePow[std::abs(row.M)] * cosd(row.D * D + row.M * M + row.Mp * Mp + row.F * F);
  }
  return sum;
}

double Observatory::CalcSigmab(double D, double M, double Mp, double F, double T) {
  const double e = 1 - 0.002516 * T - 0.0000074 * T * T;
  const double ePow[3] = {1, e, e * e};
  double sum = 0;
  for (const auto& row : LunarTerms::Table47B) {
    sum +=
        row.SigmaB * ePow[std::abs(row.M)] * sind(row.D * D + row.M * M + row.Mp * Mp + row.F * F);
  }
  return sum;
}

namespace {

// The quantities of one instant that both the full and the pruned position
// share.
struct MoonInstant {
  double jd, t, lp, d, m, mp, f, a1, a2, a3;
};

MoonInstant moonInstant(const Date& date, double tz) {
  MoonInstant k;
  k.jd = JD(date, tz);
  const double t = (k.jd - 2451545.0) / 36525;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  k.t = t;
  k.lp = 218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841 - t4 / 65194000;
  k.d = 297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868 - t4 / 113065000;
  k.m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000;
  k.mp = 134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699 - t4 / 14712000;
  k.f = 93.272095 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000 + t4 / 863310000;
  k.a1 = ReduceAngle(119.75 + 131.849 * t);
  k.a2 = ReduceAngle(53.09 + 479264.29 * t);
  k.a3 = ReduceAngle(313.45 + 481266.484 * t);
  return k;
}

double additiveL(const MoonInstant& k) {
  return 3958 * sind(k.a1) + 1962 * sind(k.lp - k.f) + 318 * sind(k.a2);
}

double additiveB(const MoonInstant& k) {
  return -2235 * sind(k.lp) + 382 * sind(k.a3) + 175 * sind(k.a1 - k.f) + 175 * sind(k.a1 + k.f) +
         127 * sind(k.lp - k.mp) - 115 * sind(k.lp + k.mp);
}

// Right ascension (hours), declination and altitude (degrees) from the sums.
struct MoonPlace {
  double ra, dec, altitude;
};

MoonPlace moonPlace(const MoonInstant& k, double sl, double sb, const Date& date, double tz,
                    double westLongitude, double latitude) {
  const double lambda = ReduceAngle(k.lp + sl / 1000000);
  const double beta = sb / 1000000;
  const double eps = 23.4393 - 0.000000003563 * (k.jd - 2451543.5);

  MoonPlace p;
  const double sinEps = sind(eps), cosEps = cosd(eps), sinLambda = sind(lambda);
  p.ra = ReduceAngle(atan2d(sinLambda * cosEps - tand(beta) * sinEps, cosd(lambda))) / 15;
  // The sine of a declination; the clamp only guards against a rounding step
  // past 1, which would make the arc sine NaN.
  p.dec = asind(std::clamp(sind(beta) * cosEps + cosd(beta) * sinEps * sinLambda, -1.0, 1.0));

  const double theta = local_sidereal(date, tz, westLongitude);
  const double h = 15 * (theta - p.ra);
  const double cosH = cosd(h), cosDec = cosd(p.dec), sinDec = sind(p.dec);
  const double sinPhi = sind(latitude), cosPhi = cosd(latitude);
  const double x = cosH * cosDec * sinPhi - sinDec * cosPhi;
  const double y = sind(h) * cosDec;
  const double z = cosH * cosDec * cosPhi + sinDec * sinPhi;
  p.altitude = atan2d(z, std::sqrt(x * x + y * y));
  return p;
}

// The pruned series: the rows whose coefficient is at least 5000 millionths
// of a degree, in the published order, and the sums of the coefficients left
// out, by the power of E they carry.
struct PrunedRow {
  double D, M, Mp, F, coefficient;
  int ePower;
};

struct PrunedSeries {
  std::vector<PrunedRow> l, b;
  double omitted[3] = {0, 0, 0};
};

const PrunedSeries& prunedSeries() {
  static const PrunedSeries series = [] {
    constexpr std::int32_t kPruneBelow = 5000;
    PrunedSeries s;
    auto take = [&s](std::vector<PrunedRow>& rows, const auto& row, std::int32_t c) {
      if (std::abs(c) < kPruneBelow)
        s.omitted[std::abs(row.M)] += std::abs(c);
      else
        rows.push_back({double(row.D), double(row.M), double(row.Mp), double(row.F), double(c),
                        std::abs(row.M)});
    };
    for (const auto& row : LunarTerms::Table47A) take(s.l, row, row.SigmaL);
    for (const auto& row : LunarTerms::Table47B) take(s.b, row, row.SigmaB);
    return s;
  }();
  return series;
}

} // namespace

double Observatory::MoonPos(const Date& date) {
  const MoonInstant k = moonInstant(date, TZ);
  const double i = 180 - k.d - 6.289 * sind(k.mp) + 2.1 * sind(k.m) - 1.274 * sind(2 * k.d - k.mp) -
                   0.658 * sind(2 * k.d) - 0.214 * sind(2 * k.mp) - 0.11 * sind(k.d);
  IlluminatedFraction = int(std::floor(((1 + cosd(i)) / 2 + 0.005) * 100));

  const double sl = CalcSigmal(k.d, k.m, k.mp, k.f, k.t) + additiveL(k);
  const double sb = CalcSigmab(k.d, k.m, k.mp, k.f, k.t) + additiveB(k);
  const MoonPlace p = moonPlace(k, sl, sb, date, TZ, longitude, latitude);
  RA = p.ra;
  Dec = p.dec;
  return p.altitude;
}

double Observatory::prunedMoonAltitude(const Date& date, double& bound) const {
  const PrunedSeries& series = prunedSeries();
  const MoonInstant k = moonInstant(date, TZ);
  const double e = 1 - 0.002516 * k.t - 0.0000074 * k.t * k.t;
  const double ePow[3] = {1, e, e * e};
  auto sum = [&](const std::vector<PrunedRow>& rows) {
    double total = 0;
    for (const PrunedRow& row : rows) {
      total += row.coefficient * ePow[row.ePower] *
               sind(row.D * k.d + row.M * k.m + row.Mp * k.mp + row.F * k.f);
    }
    return total;
  };
  const double sl = sum(series.l), sb = sum(series.b);
  const double omitted =
      series.omitted[0] + series.omitted[1] * std::fabs(e) + series.omitted[2] * e * e;
  // The rotation to the horizon keeps angles, so the altitude moves by no
  // more than the longitude and latitude together; 1e-6 degree covers the
  // rounding of both computations many times over.
  bound = omitted / 1000000 + 1e-6;
  return moonPlace(k, sl + additiveL(k), sb + additiveB(k), date, TZ, longitude, latitude).altitude;
}

void Observatory::MoonCalc() {
  // Only the sign of most altitudes matters. A pruned series settles it when
  // the Moon is clearly away from the horizon; near it, and for the instant
  // the Moon's values are left at, the full position is computed, so every
  // result is the one the full position gives at each step.
  Date lastInstant = LocalDate;
  bool lastWasFull = true;
  auto moonAltitude = [&](const Date& d) {
    if (MoonAltitude) return MoonAltitude(d);
    lastInstant = d;
    double bound = 0;
    const double pruned = prunedMoonAltitude(d, bound);
    lastWasFull = !(std::fabs(pruned) > bound);
    return lastWasFull ? MoonPos(d) : pruned;
  };

  double alt[25];
  auto scan = [&](const Date& start) {
    Date cursor = start;
    for (double& a : alt) {
      a = moonAltitude(cursor);
      cursor.SetTotalSeconds(cursor.TotalSeconds() + 3600);
    }
  };
  auto isRise = [&](int i) { return alt[i] <= 0 && alt[i + 1] >= 0; };
  auto isSet = [&](int i) { return alt[i] >= 0 && alt[i + 1] <= 0; };
  // The first minute of the hour at which the test holds, else minute 59.
  auto refine = [&](const Date& hourStart, bool rising) {
    Date d = hourStart;
    for (int minute = 0; minute < 60; ++minute) {
      d = plusSeconds(hourStart, minute * 60.0);
      const double a = moonAltitude(d);
      if (rising ? a >= 0 : a <= 0) break;
    }
    return d;
  };

  const Date day = atClock(LocalDate, 0, 0);
  bool riseFound = false, setFound = false;
  Date riseHour = day, setHour = day;

  scan(day);
  const double altAtDayStart = alt[0];
  for (int i = 0; i < 24; ++i) {
    if (isRise(i)) {
      riseHour = plusSeconds(day, i * 3600.0);
      riseFound = true;
      if (setFound) break;
    }
    if (isSet(i)) {
      setHour = plusSeconds(day, i * 3600.0);
      setFound = true;
      if (riseFound) break;
    }
  }

  if (!riseFound) {
    // The previous day's rise belongs to this day only while the Moon is
    // still up at 00:00; a Moon that is down then and never rises has no
    // rise to borrow, and borrowing one would pair it with a set two days on.
    if (altAtDayStart >= 0) {
      const Date previous = atClock(LocalDate, -1, 0);
      scan(previous);
      for (int i = 23; i >= 0; --i) {
        if (isRise(i)) {
          riseHour = plusSeconds(previous, i * 3600.0);
          riseFound = true;
          break;
        }
      }
    } else {
      // Leave the Moon's values at 00:00 of the day, where the previous
      // day's scan would have left them.
      moonAltitude(day);
    }
  }

  Moonrise = riseFound ? refine(riseHour, true) : noEvent(day);
  Moonset = setFound ? refine(setHour, false) : noEvent(day);

  // A rise needs the set that follows it. Decided on the flags rather than on
  // a total of 0, which is a real instant's count only at 1904-01-01 00:00
  // but makes every date before 1904 compare below it.
  if (riseFound && (!setFound || Moonset.TotalSeconds() < Moonrise.TotalSeconds())) {
    const Date next = atClock(LocalDate, 1, 0);
    scan(next);
    Moonset = noEvent(day);
    for (int i = 0; i < 24; ++i) {
      if (isSet(i)) {
        Moonset = refine(plusSeconds(next, i * 3600.0), false);
        break;
      }
    }
  }

  if (!lastWasFull) MoonPos(lastInstant);
}
