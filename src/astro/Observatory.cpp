#include "astro/Observatory.h"

#include "astro/Common.h"
#include "astro/LunarTerms.h"

#include <algorithm>
#include <climits>
#include <cmath>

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

double Observatory::MoonPos(const Date& date) {
  const double jd = JD(date, TZ);
  const double t = (jd - 2451545.0) / 36525;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  const double lp =
      218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841 - t4 / 65194000;
  const double d = 297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868 - t4 / 113065000;
  const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000;
  const double mp = 134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699 - t4 / 14712000;
  const double f = 93.272095 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000 + t4 / 863310000;

  const double i = 180 - d - 6.289 * sind(mp) + 2.1 * sind(m) - 1.274 * sind(2 * d - mp) -
                   0.658 * sind(2 * d) - 0.214 * sind(2 * mp) - 0.11 * sind(d);
  IlluminatedFraction = int(std::floor(((1 + cosd(i)) / 2 + 0.005) * 100));

  const double a1 = ReduceAngle(119.75 + 131.849 * t);
  const double a2 = ReduceAngle(53.09 + 479264.29 * t);
  const double a3 = ReduceAngle(313.45 + 481266.484 * t);
  const double sl =
      CalcSigmal(d, m, mp, f, t) + 3958 * sind(a1) + 1962 * sind(lp - f) + 318 * sind(a2);
  const double sb = CalcSigmab(d, m, mp, f, t) - 2235 * sind(lp) + 382 * sind(a3) +
                    175 * sind(a1 - f) + 175 * sind(a1 + f) + 127 * sind(lp - mp) -
                    115 * sind(lp + mp);
  const double lambda = ReduceAngle(lp + sl / 1000000);
  const double beta = sb / 1000000;
  const double eps = 23.4393 - 0.000000003563 * (jd - 2451543.5);

  const double sinEps = sind(eps), cosEps = cosd(eps), sinLambda = sind(lambda);
  RA = ReduceAngle(atan2d(sinLambda * cosEps - tand(beta) * sinEps, cosd(lambda))) / 15;
  // The sine of a declination; the clamp only guards against a rounding step
  // past 1, which would make the arc sine NaN.
  Dec = asind(std::clamp(sind(beta) * cosEps + cosd(beta) * sinEps * sinLambda, -1.0, 1.0));

  const double theta = local_sidereal(date, TZ, longitude);
  const double h = 15 * (theta - RA);
  const double cosH = cosd(h), cosDec = cosd(Dec), sinDec = sind(Dec);
  const double sinPhi = sind(latitude), cosPhi = cosd(latitude);
  const double x = cosH * cosDec * sinPhi - sinDec * cosPhi;
  const double y = sind(h) * cosDec;
  const double z = cosH * cosDec * cosPhi + sinDec * sinPhi;
  return atan2d(z, std::sqrt(x * x + y * y));
}

double Observatory::moonAltitude(const Date& date) {
  return MoonAltitude ? MoonAltitude(date) : MoonPos(date);
}

void Observatory::MoonCalc() {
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
}
