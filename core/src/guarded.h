// Guarded<T>: a value reachable only while holding its mutex. An exception that leaves a scope
// holding the lock poisons it, since the value may then be half changed; every later lock() throws
// PoisonedLock. Thread-safe.
#pragma once

#include <exception>
#include <mutex>
#include <stdexcept>

namespace tessalo::core {

struct PoisonedLock : std::runtime_error {
  PoisonedLock()
      : std::runtime_error(
            "the engine's lock is poisoned: an earlier call failed while holding it, so the engine "
            "must be created again") {}
};

template <class T>
class Guarded {
 public:
  template <class Value>
  class Locked {
   public:
    Locked(std::mutex& mutex, bool& poisoned, Value& value)
        : hold_(mutex), poisoned_(poisoned), value_(value), unwinding_(std::uncaught_exceptions()) {
      if (poisoned_) throw PoisonedLock();
    }
    ~Locked() {
      if (std::uncaught_exceptions() > unwinding_) poisoned_ = true;
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    Value& operator*() const { return value_; }
    Value* operator->() const { return &value_; }

   private:
    std::unique_lock<std::mutex> hold_;
    bool& poisoned_;
    Value& value_;
    int unwinding_;
  };

  Locked<T> lock() { return Locked<T>(mutex_, poisoned_, value_); }
  Locked<const T> lock() const { return Locked<const T>(mutex_, poisoned_, value_); }

 private:
  mutable std::mutex mutex_;
  mutable bool poisoned_ = false;  // guarded by mutex_
  T value_{};                      // guarded by mutex_
};

}  // namespace tessalo::core
