// WorkPool: a fixed set of threads that run numbered tasks and hand back their results in task
// order, so a computation split into tasks that do not depend on the number of threads gives the
// same answer on any number of threads. One caller at a time.
//
// A task may run more than once: when the caller's thread finds no task left to start, it repeats
// the ones still running elsewhere rather than wait for a thread the system has paused, and the
// first result to arrive is kept. Tasks must therefore be pure functions of their number and of
// what they captured by value, and since a repeated run may still be going on after run() has
// returned, anything they refer to (rather than hold) must outlive the pool.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tessalo::core {

class WorkPool {
 public:
  // Starts up to `threads` - 1 helpers (the caller's thread is the last one); 0 means one per
  // core. Starts fewer when the system refuses more, down to none.
  explicit WorkPool(std::size_t threads);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  std::size_t threads() const { return helpers_.size() + 1; }

  // task(i, worker) for every i in [0, count), in task order. `worker`, below threads(), names
  // the thread running the task, so that tasks can keep scratch space per thread. An exception
  // from a task reaches the caller when the caller's own thread runs into it.
  template <class Result>
  std::vector<Result> run(std::size_t count,
                          std::function<Result(std::size_t task, std::size_t worker)> task);

  // Waits until no helper is still inside a round, so that what the tasks refer to may change
  // again. Costs the wait for a helper the system has paused.
  void settle() const;

 private:
  struct Round;
  void dispatch(const std::shared_ptr<Round>& round);
  void help(std::size_t worker);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::thread> helpers_;
  std::shared_ptr<Round> round_;  // the latest round, for the helpers
  std::size_t sleepers_ = 0;
  std::atomic<std::size_t> busy_ = 0;  // helpers that hold a round
  std::atomic<std::size_t> generation_ = 0;
  std::atomic<bool> stopping_ = false;
};

// One call of run(): its tasks and how far they have come.
struct WorkPool::Round {
  explicit Round(std::size_t count) : count(count), taken(new std::atomic<bool>[count]) {
    for (std::size_t i = 0; i < count; ++i) taken[i] = false;
  }
  bool done() const { return kept.load() == count; }

  const std::size_t count;
  // Computes task i and calls keep(i, result) with it.
  std::function<void(std::size_t, std::size_t)> compute;
  std::atomic<std::size_t> next = 0;                 // the next task no one has started
  std::unique_ptr<std::atomic<bool>[]> taken;        // a result of task i is being kept
  std::atomic<std::size_t> kept = 0;                 // results kept
};

template <class Result>
std::vector<Result> WorkPool::run(
    std::size_t count, std::function<Result(std::size_t task, std::size_t worker)> task) {
  // Tasks on different threads keep their results side by side, which the bits of a
  // std::vector<bool> cannot be: neighbours share a word.
  static_assert(!std::is_same_v<Result, bool>, "return a byte from each task, not a bool");
  auto results = std::make_shared<std::vector<Result>>(count);
  auto round = std::make_shared<Round>(count);
  Round* self = round.get();  // the round owns this function: no shared_ptr cycle
  round->compute = [task = std::move(task), results, self](std::size_t i, std::size_t worker) {
    Result value = task(i, worker);
    if (self->taken[i].exchange(true)) return;  // another run of task i was first
    (*results)[i] = std::move(value);
    self->kept.fetch_add(1);
  };
  dispatch(round);
  return std::move(*results);
}

}  // namespace tessalo::core
