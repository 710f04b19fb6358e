/*
 * Hands out raw memory blocks: sizes from large_from up are mapped from the kernel and start on a
 * large-page boundary, smaller ones come from malloc or calloc. LargeBlock owns its block; a
 * non-null mapped_ marks a mapping, so release() picks munmap over free, and a move leaves its
 * source empty.
 */
#include "large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace tessalo::core {
namespace {

constexpr std::size_t large_page = LargeBlock::large_page;

std::size_t in_large_pages(std::size_t bytes) { return (bytes + large_page - 1) / large_page * large_page; }

}  // namespace

void* map_large_pages(std::size_t bytes) {
  // Rounded up to whole large pages; with pages of P bytes, P + 1 bytes become 2P.
  bytes = in_large_pages(bytes);
  // One large page more than asked, so that the block can start on a large page's boundary; the
  // rest is handed back.
  void* mapped = mmap(nullptr, bytes + large_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto at = reinterpret_cast<std::uintptr_t>(mapped);
  // Rounding up skips at most large_page - 1 bytes, so the rounded size still fits in the one
  // extra page.
  const std::uintptr_t start = (at + large_page - 1) / large_page * large_page;
  if (start != at) munmap(mapped, start - at);
  if (const std::uintptr_t end = at + bytes + large_page; end != start + bytes) {
    munmap(reinterpret_cast<void*>(start + bytes), end - (start + bytes));
  }
  void* data = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
  madvise(data, bytes, MADV_HUGEPAGE);  // a hint: the block works without
#endif
  return data;
}

// Rounds again because mapped_bytes_ holds the size as asked, and munmap must cover every page
// that was kept.
void unmap_large_pages(void* data, std::size_t bytes) { munmap(data, in_large_pages(bytes)); }

LargeBlock::LargeBlock(std::size_t bytes, Fill fill, std::size_t large_from) {
  // Below large_from, malloc's own reuse of freed memory serves better.
  if (bytes < large_from) {
    data_ = fill == Fill::zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    // malloc(0) may give null, which is then no failure.
    if (data_ == nullptr && bytes != 0) throw std::bad_alloc();
    return;
  }
  data_ = map_large_pages(bytes);
  mapped_ = data_;
  mapped_bytes_ = bytes;
}

LargeBlock::~LargeBlock() { release(); }

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      mapped_(std::exchange(other.mapped_, nullptr)),
      mapped_bytes_(std::exchange(other.mapped_bytes_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  // Without this, a self-move would free the block before taking it.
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
    unmap_large_pages(mapped_, mapped_bytes_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  mapped_ = nullptr;
}

}  // namespace tessalo::core
