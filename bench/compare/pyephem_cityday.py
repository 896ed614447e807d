#!/usr/bin/env python3
"""The same city-day as bench_ObservatoryBench, computed with PyEphem, for comparison.

Per city-day: sunrise and sunset, civil, nautical and astronomical twilight,
moonrise and moonset, the Moon's illumination, and the next five quarter phases.
Prints city-days per second. Needs python3-ephem (Debian):
    /usr/bin/python3 bench/compare/pyephem_cityday.py
"""
import datetime
import time

import ephem

PLACES = [
    (40.7128, -74.0060), (60.1699, 24.9384), (69.6492, 18.9553), (38.9072, -77.0369),
    (64.8378, -147.7164), (-33.8688, 151.2093), (51.4779, 0.0),
]
# McMurdo (-77.85, 166.67) is left out: PyEphem's moonrise search never returns
# there on some days (2026-09-12), so it cannot be timed.


def city_day(lat, lon, day):
    obs = ephem.Observer()
    obs.lat, obs.lon = str(lat), str(lon)
    obs.date = ephem.Date(day)
    sun, moon = ephem.Sun(), ephem.Moon()
    out = []
    for horizon, center in (("-0:50", False), ("-6", True), ("-12", True), ("-18", True)):
        obs.horizon = horizon
        for fn in (obs.next_rising, obs.next_setting):
            try:
                out.append(fn(sun, use_center=center))
            except (ephem.AlwaysUpError, ephem.NeverUpError):
                out.append(None)
    obs.horizon = "0"
    for fn in (obs.next_rising, obs.next_setting):
        try:
            out.append(fn(moon))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            out.append(None)
    moon.compute(obs)
    out.append(moon.phase)
    d = obs.date
    for _ in range(5):
        d = min(ephem.next_new_moon(d), ephem.next_first_quarter_moon(d),
                ephem.next_full_moon(d), ephem.next_last_quarter_moon(d))
        out.append(d)
        d = ephem.Date(d + 0.01)
    return out


def main():
    start = datetime.datetime(2026, 1, 1)
    n = 0
    t0 = time.perf_counter()
    while time.perf_counter() - t0 < 3.0:
        lat, lon = PLACES[n % len(PLACES)]
        city_day(lat, lon, start + datetime.timedelta(days=n % 365))
        n += 1
    elapsed = time.perf_counter() - t0
    print(f"PyEphem city-days per second: {n / elapsed:.0f}")


if __name__ == "__main__":
    main()
