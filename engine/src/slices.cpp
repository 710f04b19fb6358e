/*
 * Splits work into slices run in parallel. sliceCount picks how many; forEachSlice runs slice 0 on
 * the caller and the others on helper threads, waits for all of them, and then rethrows the
 * lowest-numbered slice's failure.
 */
#include "tessalo/slices.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tessalo {

std::size_t sliceCount(std::size_t count, std::size_t perSlice) {
  return std::clamp<std::size_t>(count / std::max<std::size_t>(perSlice, 1), 1,
                                 std::max(1u, std::thread::hardware_concurrency()));
}

void forEachSlice(std::size_t slices, const std::function<void(std::size_t slice)>& work) {
  std::vector<std::exception_ptr> failures(slices);
  const auto run = [&](std::size_t slice) {
    try {
      work(slice);
    } catch (...) {
      failures[slice] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t slice = 1; slice < slices; ++slice) {
      try {
        helpers.emplace_back(run, slice);
      } catch (const std::system_error&) {
        // If a thread cannot be started, the slice runs on the caller, so every slice still runs.
        run(slice);
      }
    }
    if (slices > 0) run(0);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace tessalo
