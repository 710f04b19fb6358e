#include "work_pool.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tessalo::core {

WorkPool::WorkPool(std::size_t threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      helpers_.emplace_back([this, i] { help(i); });
    } catch (const std::system_error&) {
      break;  // fewer threads only make the work slower
    }
  }
}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& helper : helpers_) helper.join();
}

void WorkPool::dispatch(const std::shared_ptr<Round>& round) {
  if (round->count == 0) return;
  bool sleeping = false;
  {
    std::lock_guard lock(mutex_);
    round_ = round;
    ++generation_;
    sleeping = sleepers_ > 0;
  }
  if (sleeping) wake_.notify_all();
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  std::size_t ran = 0;
  for (std::size_t i = round->next++; i < round->count; i = round->next++, ++ran) {
    round->compute(i, 0);
  }
  // What is left is running on helpers. Give them twice the time a task took here; a helper the
  // system has paused would hold everyone up after that, so then repeat its tasks here. The first
  // result of each task is kept.
  const auto per_task = ran > 0 ? (Clock::now() - started) / static_cast<Clock::rep>(ran)
                                : Clock::duration::zero();
  const auto patience = std::max<Clock::duration>(2 * per_task, std::chrono::microseconds(20));
  for (const auto until = Clock::now() + patience; !round->done() && Clock::now() < until;) {
    std::this_thread::yield();
  }
  while (!round->done()) {
    bool repeated = false;
    for (std::size_t i = 0; i < round->count; ++i) {
      if (!round->taken[i]) {
        round->compute(i, 0);
        repeated = true;
      }
    }
    if (!repeated) std::this_thread::yield();  // a helper is storing its result
  }
}

void WorkPool::settle() const {
  while (busy_.load() > 0) std::this_thread::yield();
}

void WorkPool::help(std::size_t worker) {
  std::size_t seen = 0;
  for (;;) {
    auto ready = [&] { return stopping_ || generation_ != seen; };
    // Rounds come in quick succession (one per training batch), so a short spin often sees the
    // next one without the cost of sleeping and waking; longer spins take the processor from
    // others when it is busy.
    const auto spin_until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (!ready() && std::chrono::steady_clock::now() < spin_until) std::this_thread::yield();
    std::shared_ptr<Round> round;
    {
      std::unique_lock lock(mutex_);
      ++sleepers_;
      wake_.wait(lock, ready);
      --sleepers_;
      if (stopping_) return;
      seen = generation_;
      round = round_;
      // Counted before any task is taken, so settle() sees every helper that may still run one.
      busy_.fetch_add(1);
    }
    for (std::size_t i = round->next++; i < round->count; i = round->next++) {
      if (round->taken[i]) continue;  // the caller has repeated it already
      try {
        round->compute(i, worker);
      } catch (...) {
        // Left for the caller's thread, which repeats the task and meets the exception itself.
      }
    }
    busy_.fetch_sub(1);
  }
}

}  // namespace tessalo::core
