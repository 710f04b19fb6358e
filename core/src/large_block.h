// LargeBlock: memory for a large table or batch, owned by one object. Large blocks come straight
// from the system, zeroed, in 2 MB pages where it allows: on a virtual machine each fresh 4 KB page
// costs a fault of several microseconds, and a million answers fill hundreds of thousands.
#pragma once

#include <cstddef>

namespace tessalo::core {

class LargeBlock {
 public:
  // Whether a small block must be zeroed too (a large one always is).
  enum class Fill { zeroed, unwritten };

  LargeBlock() = default;
  LargeBlock(std::size_t bytes, Fill fill);
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  void* data() const { return data_; }

 private:
  void release() noexcept;

  void* data_ = nullptr;
  void* mapped_ = nullptr;  // null when the block came from malloc
  std::size_t mapped_bytes_ = 0;
};

}  // namespace tessalo::core
