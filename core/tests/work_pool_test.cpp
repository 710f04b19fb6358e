#include "work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace tessalo::core {
namespace {

TEST(WorkPool, RunsEveryTaskOnceInEveryRound) {
  for (std::size_t threads : {1u, 4u}) {
    WorkPool pool(threads);
    for (std::size_t tasks : {0u, 1u, 3u, 1000u}) {
      std::vector<std::atomic<int>> runs(tasks);
      pool.run(tasks, [&](std::size_t i, std::size_t worker) {
        runs[i].fetch_add(1);
        EXPECT_LT(worker, pool.threads());
      });
      for (std::size_t i = 0; i < tasks; ++i) {
        EXPECT_EQ(runs[i].load(), 1) << "task " << i << " of " << tasks << " on " << threads;
      }
    }
  }
}

TEST(WorkPool, ZeroThreadsMeansOnePerCore) {
  WorkPool pool(0);
  EXPECT_GE(pool.threads(), 1u);
}

}  // namespace
}  // namespace tessalo::core
