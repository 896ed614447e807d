#pragma once
// What both download helpers measure the same way: the time, the process's
// peak memory, and where the timed download starts.

#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

inline long long NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// VmHWM of this process, in KiB.
inline long PeakKiB() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
  std::fclose(f);
  return kib;
}

// The program's event loop has run by the time it downloads anything: its
// downloads start from the loop, never before the loop first turns. The
// loop's own first turn (the event dispatcher's first poll) is start-up, as
// curl's is, and comes before any time is taken.
inline void TurnTheEventLoopOnce() {
  QEventLoop firstTurn;
  QTimer::singleShot(0, &firstTurn, &QEventLoop::quit);
  firstTurn.exec();
}
