#include "id_hash.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "colliding_ids.h"
#include "uuid.h"
#include "build_paths.h"

namespace tessalo::core {
namespace id_hash_test {

// Keys chosen to share one slot under a fixed hash must fall about as ordinary keys do: a table of
// 4099 slots takes them on some 2600 distinct slots; on 1024 or fewer they pile up.
TEST(IdHash, KeysSharingOneSlotUnderAFixedHashSpreadOverTheTable) {
  constexpr std::size_t slots = 4099;
  std::set<std::size_t> id_slots;
  for (const Uuid& id : fixtures::colliding_ids(slots)) id_slots.insert(std::hash<Uuid>{}(id) % slots);
  EXPECT_GT(id_slots.size(), slots / 4);
  // Under the standard library's hash of a number, the number itself, multiples of the table's
  // size all take its first slot.
  std::set<std::size_t> number_slots;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(slots); ++i) {
    number_slots.insert(KeyedNumberHash{}(i * static_cast<std::int64_t>(slots)) % slots);
  }
  EXPECT_GT(number_slots.size(), slots / 4);
}

// The probe prints the hashes of fixed ids as a fresh process places them.
std::string probe_output() {
  std::FILE* probe = ::popen(tessalo_id_hash_probe, "r");
  if (probe == nullptr) return {};
  std::string output;
  std::array<char, 256> chunk;
  while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), probe)) output.append(chunk.data(), got);
  EXPECT_EQ(::pclose(probe), 0);
  return output;
}

TEST(IdHash, TwoProcessesPlaceTheSameIdsDifferently) {
  const std::string first = probe_output();
  const std::string second = probe_output();
  ASSERT_EQ(first.size(), 3 * 17u) << first;
  EXPECT_NE(first, second);
}

}  // namespace id_hash_test
}  // namespace tessalo::core
