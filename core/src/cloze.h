// Cloze deletions: numbered gaps written inline as "{{c<n>::text}}" or "{{c<n>::text::hint}}".
// Parses them, lists the numbers a text uses and renders one card's question and answer. Pure
// functions; any byte string is accepted, and text that is not a well-formed deletion is
// ordinary text. The scan works on bytes (every marker is ASCII), in time linear in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessalo::core::cloze {

struct Deletion {
  std::uint16_t ordinal = 0;        // 1 to 65535
  std::string text;                 // the answer: the body before its first "::"
  std::optional<std::string> hint;  // the body after its first "::"; absent when empty
  std::size_t start = 0;            // byte offset of the opening "{{"
  std::size_t end = 0;              // byte offset just past the closing "}}"

  friend bool operator==(const Deletion&, const Deletion&) = default;
};

// One card's two sides. `present` is true when the text has a deletion of the card's ordinal.
struct Rendered {
  std::string question;
  std::string answer;
  bool present = false;

  friend bool operator==(const Rendered&, const Rendered&) = default;
};

// The deletions of `text` in text order. A deletion inside another one's body is part of that
// body, not a deletion of its own.
std::vector<Deletion> parse(std::string_view text);

bool is_cloze(std::string_view text);

// The distinct ordinals of the deletions, ascending.
std::vector<std::uint16_t> ordinals(std::string_view text);

// The card of `ordinal`: its deletions show as "[...]" (or "[" + hint + "]") in the question
// and as "[" + text + "]" in the answer; every other deletion shows its text on both sides.
Rendered render(std::string_view text, std::uint16_t ordinal);

}  // namespace tessalo::core::cloze
