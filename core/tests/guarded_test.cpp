/*
 * Checks that Guarded poisons its lock only when an exception escapes while a lock handle is still
 * held; after that, lock() throws PoisonedLock through both mutable and const access. A throw
 * after the handle is released, or a lock taken by a destructor while another exception unwinds,
 * leaves the value usable.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "guarded.h"

namespace tessalo::core {
namespace guarded_test {

TEST(GuardedValue, ExceptionWhileHoldingTheLockPoisonsIt) {
  Guarded<int> value;
  EXPECT_THROW(
      {
        auto locked = value.lock();
        *locked = 5;
        throw std::runtime_error("half done");
      },
      std::runtime_error);
  EXPECT_THROW(value.lock(), PoisonedLock);
  const Guarded<int>& reader = value;
  EXPECT_THROW(reader.lock(), PoisonedLock);
}

TEST(GuardedValue, ExceptionAfterTheLockIsReleasedLeavesItUsable) {
  Guarded<int> value;
  EXPECT_THROW(
      {
        *value.lock() = 5;
        throw std::runtime_error("after");
      },
      std::runtime_error);
  EXPECT_EQ(*value.lock(), 5);
}

struct LocksWhileUnwinding {
  Guarded<int>& value;
  // Runs while the test's exception unwinds the stack, taking and releasing the lock then.
  ~LocksWhileUnwinding() { *value.lock() += 1; }
};

TEST(GuardedValue, LockTakenDuringAnotherUnwindIsNotPoisoned) {
  Guarded<int> value;
  EXPECT_THROW(
      {
        LocksWhileUnwinding cleanup{value};
        throw std::runtime_error("elsewhere");
      },
      std::runtime_error);
  EXPECT_EQ(*value.lock(), 1);
}

}  // namespace guarded_test
}  // namespace tessalo::core
