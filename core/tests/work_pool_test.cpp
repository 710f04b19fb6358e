/*
 * Checks WorkPool::run on pools of one and four threads. Each run must return one result per task,
 * in task order, even when one pool serves several runs. Zero threads must still give at least
 * one, and a task's exception must reach the caller while the pool stays usable.
 */
#include "work_pool.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace tessalo::core {
namespace work_pool_test {

TEST(WorkPool, GivesEveryTasksResultInTaskOrderInEveryRound) {
  for (std::size_t threads : {1u, 4u}) {
    WorkPool pool(threads);
    for (std::size_t tasks : {0u, 1u, 3u, 1000u}) {
      const std::size_t workers = pool.threads();
      const auto results =
          pool.run<std::size_t>(tasks, [workers](std::size_t i, std::size_t worker) {
            // A worker index at or above threads() gives 0, which fails the check for every task
            // after the first.
            return worker < workers ? i * i : 0;
          });
      ASSERT_EQ(results.size(), tasks);
      for (std::size_t i = 0; i < tasks; ++i) {
        EXPECT_EQ(results[i], i * i) << "task " << i << " of " << tasks << " on " << threads;
      }
    }
  }
}

TEST(WorkPool, ZeroThreadsMeansOnePerCore) {
  WorkPool pool(0);
  EXPECT_GE(pool.threads(), 1u);
}

TEST(WorkPool, ExceptionOfATaskReachesTheCaller) {
  WorkPool pool(4);
  auto throwing = [](std::size_t i, std::size_t) -> int {
    if (i == 7) throw std::bad_alloc();
    return 1;
  };
  EXPECT_THROW(pool.run<int>(20, throwing), std::bad_alloc);
  // The pool stays usable.
  EXPECT_EQ(pool.run<int>(3, [](std::size_t i, std::size_t) { return int(i); }),
            (std::vector<int>{0, 1, 2}));
}

}  // namespace work_pool_test
}  // namespace tessalo::core
