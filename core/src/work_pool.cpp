#include "work_pool.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tessalo::core {

WorkPool::WorkPool(std::size_t threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      helpers_.emplace_back([this] { help(); });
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

// Tasks come in quick succession (one round per training batch), so a short spin usually sees
// the next round without the cost of sleeping and waking.
template <class Ready>
void WorkPool::await(std::unique_lock<std::mutex>& lock, std::condition_variable& signal,
                     Ready ready) {
  const auto spin_until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
  lock.unlock();
  while (!ready() && std::chrono::steady_clock::now() < spin_until) std::this_thread::yield();
  lock.lock();
  ++sleepers_;
  signal.wait(lock, ready);
  --sleepers_;
}

void WorkPool::run(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  bool sleeping = false;
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    unfinished_ = count;
    ++generation_;
    sleeping = sleepers_ > 0;
  }
  if (sleeping) wake_.notify_all();
  work_through();
  std::unique_lock lock(mutex_);
  await(lock, done_, [this] { return unfinished_ == 0; });
  task_ = nullptr;
}

void WorkPool::help() {
  std::size_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      await(lock, wake_, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    work_through();
  }
}

void WorkPool::work_through() {
  for (;;) {
    std::size_t index = 0;
    const std::function<void(std::size_t)>* task = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (task_ == nullptr || next_ >= count_) return;
      index = next_++;
      task = task_;
    }
    (*task)(index);
    if (--unfinished_ == 0) {
      std::lock_guard lock(mutex_);
      if (sleepers_ > 0) done_.notify_all();
    }
  }
}

}  // namespace tessalo::core
