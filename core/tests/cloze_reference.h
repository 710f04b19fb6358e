// A second, deliberately plain reading of cloze deletions: every candidate searches for its
// close afresh, byte by byte. Slow on hostile texts, but easy to check by eye; the tests and the
// fuzz target compare the engine's parser with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cloze.h"

namespace tessalo::core::cloze::reference {

inline std::size_t close_of(std::string_view text, std::size_t body) {
  int depth = 0;
  for (std::size_t at = body; at < text.size();) {
    const bool pair = at + 1 < text.size() && text[at] == text[at + 1];
    if (pair && text[at] == '{') {
      ++depth;
      at += 2;
    } else if (pair && text[at] == '}') {
      if (depth == 0) return at;
      --depth;
      at += 2;
    } else {
      ++at;
    }
  }
  return std::string_view::npos;
}

inline std::vector<Deletion> parse(std::string_view text) {
  std::vector<Deletion> found;
  std::size_t at = 0;
  while (at + 4 < text.size()) {
    if (text.substr(at, 3) != "{{c") {
      ++at;
      continue;
    }
    std::size_t after = at + 3;
    while (after < text.size() && text[after] >= '0' && text[after] <= '9') ++after;
    const auto digits = text.substr(at + 3, after - at - 3);
    const auto significant = digits.find_first_not_of('0');
    const bool in_range = significant != std::string_view::npos &&
                          digits.size() - significant <= 5 &&
                          std::stoul(std::string(digits.substr(significant))) <= 65535;
    if (!in_range || text.substr(after, 2) != "::") {
      ++at;
      continue;
    }
    const auto body = after + 2;
    const auto close = close_of(text, body);
    if (close == std::string_view::npos) {
      ++at;
      continue;
    }
    const auto inside = std::string(text.substr(body, close - body));
    Deletion deletion{static_cast<std::uint16_t>(std::stoul(std::string(digits))), inside,
                      std::nullopt, at, close + 2};
    if (const auto separator = inside.find("::"); separator != std::string::npos) {
      deletion.text = inside.substr(0, separator);
      if (separator + 2 < inside.size()) deletion.hint = inside.substr(separator + 2);
    }
    found.push_back(deletion);
    at = close + 2;
  }
  return found;
}

}  // namespace tessalo::core::cloze::reference
