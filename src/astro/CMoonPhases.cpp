/*
 * Estimates which lunar quarter precedes a date and computes that phase and the next four.
 * GetPhases turns the decimal year into a lunation number `k`, lowers it to a quarter step and
 * advances it by 0.25 per phase, adding Correction to each mean time. The fraction of `k` carries
 * the phase kind throughout, and the constructor turns the resulting Julian days into local dates.
 */
#include "astro/CMoonPhases.h"

#include "astro/Common.h"
#include "astro/LunarTerms.h"

#include <cmath>

using namespace Common;

// Copies, not fresh dates: a Date made from scratch asks the system for its
// zone each time.
CMoonPhases::CMoonPhases(const Date& date, int tz)
    : dStart(date), MPDates{date, date, date, date, date} {
  for (Date& d : MPDates) d.SetTotalSeconds(0);
  std::array<double, 5> jde = {0, 0, 0, 0, 0};
  MPIndex = GetPhases(jde);
  for (int i = 0; i < 5; ++i) {
    // The fields hold universal time at first; a `tz` of 300 takes off 18000 seconds, so 12:00
    // becomes 07:00.
    Date d = JulianToDate(jde[i]);
    // Moved on the seconds count so the fraction of a second is kept.
    d.SetTotalSeconds(d.TotalSeconds() - double(tz) * 60);
    MPDates[i] = d;
  }
}

int CMoonPhases::GetPhases(std::array<double, 5>& jde) const {
  const double y = GetDecimalYear(dStart);
  // For y = 1999.9, k0 is -1.23685: floor gives -2, the fraction 0.76315 gives 0.75, and k starts
  // at -1.25. Truncating toward zero would break this for years before 2000.
  const double k0 = (y - 2000) * 12.3685;
  const double q = GetClosestK(k0 - std::floor(k0));
  double k = std::floor(k0) + q;
  const double t = (y - 2000) / 100;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  for (int i = 0; i < 5; ++i) {
    // Only `k` moves between phases, about 7.38 days a step; `t` stays that of the start date.
    jde[i] = 2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3 +
             0.00000000073 * t4 + Correction(k, t);
    k += 0.25;
  }
  // Quarters are exact in binary, so the conversion cannot land one too low.
  return int(4 * q);
}

double CMoonPhases::GetClosestK(double fraction) {
  const double x = 4 * fraction;
  if (x >= 1 && x < 2) return 0.25;
  if (x >= 2 && x < 3) return 0.5;
  if (x >= 3 && x < 4) return 0.75;
  return 0;
}

namespace {

double sumSines(const std::array<LunarTerms::Term49, 25>& terms, double e, double m, double mp,
                double f, double om) {
  double sum = 0;
  for (const auto& t : terms) {
    double v = t.Coefficient * sind(t.M * m + t.Mp * mp + t.F * f + t.Omega * om);
    if (t.EPower == 1)
      v *= e;
    else if (t.EPower == 2)
      v *= e * e;
    sum += v;
  }
  return sum;
}

} // namespace

double CMoonPhases::Correction(double k, double T) {
  // Needs `k` on a quarter step; -1.25 gives 4 * 0.75 = 3, a last quarter.
  const int kind = int(4 * (k - std::floor(k)));
  const double t2 = T * T, t3 = t2 * T, t4 = t3 * T;
  const double e = 1 - 0.002516 * T - 0.0000074 * t2;
  const double m = 2.5534 + 29.1053567 * k - 0.0000014 * t2 - 0.00000011 * t3;
  const double mp =
      201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4;
  const double f =
      160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4;
  const double om = 124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3;

  if (kind == 0) return sumSines(LunarTerms::NewMoonTerms, e, m, mp, f, om);
  if (kind == 2) return sumSines(LunarTerms::FullMoonTerms, e, m, mp, f, om);
  // Both quarters share these sines; the cosine sum `w` then shifts them in opposite directions.
  double c = sumSines(LunarTerms::QuarterTerms, e, m, mp, f, om);
  double w = 0;
  for (const auto& t : LunarTerms::QuarterWTerms) {
    double v = t.Coefficient * cosd(t.M * m + t.Mp * mp + t.F * f + t.Omega * om);
    if (t.EPower == 1)
      v *= e;
    else if (t.EPower == 2)
      v *= e * e;
    w += v;
  }
  return kind == 1 ? c + w : c - w;
}
