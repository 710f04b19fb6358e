// Work split into parts whose results are written in place (into memory the caller made ready)
// rather than handed back: each part runs exactly once, so no two runs write the same memory, and
// the threads share the cost of touching fresh memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "work_pool.h"

namespace tessalo::core {

// Runs part(i) for every i in [0, parts) and returns once all have ended: across the pool when
// there is one and more than one part, else in order on this thread. The first exception of a
// part reaches the caller once every part has ended.
template <class Part>
void run_in_place(WorkPool* pool, std::size_t parts, const Part& part) {
  if (pool == nullptr || parts < 2) {
    for (std::size_t i = 0; i < parts; ++i) part(i);
    return;
  }
  // The pool may start a part a second time while a paused thread still runs it; the claim lets
  // only one of them run, and settle() waits for that one.
  auto claimed = std::make_unique<std::atomic<bool>[]>(parts);
  std::mutex failure_mutex;
  std::exception_ptr failure;
  // Results as bytes: the bits of a std::vector<bool> share words, which tasks would race on.
  pool->run<std::uint8_t>(parts, [&](std::size_t i, std::size_t) -> std::uint8_t {
    if (claimed[i].exchange(true)) return 0;
    try {
      part(i);
    } catch (...) {
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
    return 1;
  });
  pool->settle();
  if (failure) std::rethrow_exception(failure);
}

// The parts of `count` items, `per_part` each but the last.
inline std::size_t parts_of(std::size_t count, std::size_t per_part) {
  return (count + per_part - 1) / per_part;
}

}  // namespace tessalo::core
