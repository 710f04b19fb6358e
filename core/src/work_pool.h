// WorkPool: a fixed set of threads that run numbered tasks. Each task writes its own result and the
// caller combines them in task order, so a computation split into tasks that do not depend on the
// number of threads gives the same answer on any number of threads. One caller at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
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

  // Calls task(i) once for every i in [0, count) and returns when all have returned. The task must
  // not throw.
  void run(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void help();
  void work_through();
  // Waits, spinning briefly before sleeping, until `ready` holds; the lock is held on return.
  template <class Ready>
  void await(std::unique_lock<std::mutex>& lock, std::condition_variable& signal, Ready ready);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> helpers_;
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t sleepers_ = 0;
  std::atomic<std::size_t> generation_ = 0;
  std::atomic<std::size_t> unfinished_ = 0;
  std::atomic<bool> stopping_ = false;
};

}  // namespace tessalo::core
