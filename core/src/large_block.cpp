#include "large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace tessalo::core {
namespace {

constexpr std::size_t large_page = std::size_t{2} << 20;
// Below this, malloc's own reuse of freed memory serves better.
constexpr std::size_t large_from = 4 * large_page;

}  // namespace

LargeBlock::LargeBlock(std::size_t bytes, Fill fill) {
  if (bytes < large_from) {
    data_ = fill == Fill::zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (data_ == nullptr && bytes != 0) throw std::bad_alloc();
    return;
  }
  // One large page more than asked, so that the block can start on a large page's boundary.
  mapped_bytes_ = (bytes + large_page - 1) / large_page * large_page + large_page;
  void* mapped = mmap(nullptr, mapped_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  mapped_ = mapped;
  const auto at = reinterpret_cast<std::uintptr_t>(mapped);
  data_ = reinterpret_cast<void*>((at + large_page - 1) / large_page * large_page);
#ifdef MADV_HUGEPAGE
  madvise(data_, mapped_bytes_ - large_page, MADV_HUGEPAGE);  // a hint: the block works without
#endif
}

LargeBlock::~LargeBlock() { release(); }

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      mapped_(std::exchange(other.mapped_, nullptr)),
      mapped_bytes_(std::exchange(other.mapped_bytes_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    mapped_ = std::exchange(other.mapped_, nullptr);
    mapped_bytes_ = std::exchange(other.mapped_bytes_, 0);
  }
  return *this;
}

void LargeBlock::release() noexcept {
  if (mapped_ != nullptr) {
    munmap(mapped_, mapped_bytes_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  mapped_ = nullptr;
}

}  // namespace tessalo::core
