// What the client's benchmark programs share: a piece of work timed on the calling thread, and a
// figure printed in one aligned line.
#pragma once

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace tessalo::bench {

inline double timed(const std::function<void()>& work) {
  QElapsedTimer clock;
  clock.start();
  work();
  return clock.nsecsElapsed() / 1e6;
}

inline void print(const char* what, double ms) { std::printf("%-58s %10.1f ms\n", what, ms); }

}  // namespace tessalo::bench
