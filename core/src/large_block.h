// LargeBlock: memory for a large table or batch, owned by one object. Large blocks come straight
// from the system, zeroed, in 2 MB pages where it allows: on a virtual machine each fresh 4 KB page
// costs a fault of several microseconds, and a million answers fill hundreds of thousands.
#pragma once

#include <cstddef>

namespace tessalo::core {

// The memory of a large block, for a container that keeps its own size: `bytes` rounded up to
// whole large pages, zeroed, starting on a large page's boundary.
void* map_large_pages(std::size_t bytes);
void unmap_large_pages(void* data, std::size_t bytes);

class LargeBlock {
 public:
  // Whether a small block must be zeroed too (a large one always is).
  enum class Fill { zeroed, unwritten };
  // From this size on, a block is large unless its maker says otherwise.
  static constexpr std::size_t large_page = std::size_t{2} << 20;
  static constexpr std::size_t large_from = 4 * large_page;

  LargeBlock() = default;
  // A block that grows into many pages, never to be reused, is better large from one page on.
  LargeBlock(std::size_t bytes, Fill fill, std::size_t large_from = LargeBlock::large_from);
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
