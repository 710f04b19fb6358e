// Session cards read from outside text: a card id, then (after the first NUL byte, if any) the
// group text, which may hold any bytes, valid UTF-8 or not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  std::string_view card = input.substr(0, split);
  std::optional<std::string_view> group;
  if (split != std::string_view::npos) group = input.substr(split + 1);
  auto parsed = tessalo::core::SessionCard::parse(card, group);
  if (parsed && (!group || group->empty()) && parsed->group != parsed->card) __builtin_trap();
  return 0;
}
