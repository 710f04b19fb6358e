#include "large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace tessalo::core {
namespace large_block_test {

// Small blocks come from malloc, large ones from the system; both are usable to their last byte,
// zeroed when asked, and handed on by a move.
TEST(LargeBlock, IsZeroedWritableAndMovesItsMemory) {
  for (std::size_t bytes : {std::size_t{100}, std::size_t{3} << 20, std::size_t{20} << 20}) {
    SCOPED_TRACE(bytes);
    LargeBlock block(bytes, LargeBlock::Fill::zeroed);
    auto* data = static_cast<unsigned char*>(block.data());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % alignof(std::max_align_t), 0u);
    for (std::size_t at : {std::size_t{0}, bytes / 2, bytes - 1}) EXPECT_EQ(data[at], 0);
    std::memset(data, 7, bytes);
    LargeBlock moved = std::move(block);
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(moved.data(), data);
    EXPECT_EQ(data[bytes - 1], 7);
    moved = LargeBlock(bytes, LargeBlock::Fill::unwritten);
    static_cast<unsigned char*>(moved.data())[bytes - 1] = 1;
  }
}

}  // namespace large_block_test
}  // namespace tessalo::core
