// UTF-8 building blocks shared by the readers of outside text. Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessalo::core {

// Length of the well-formed UTF-8 sequence at text[at] (at < text.size()), or 0 when there is
// none (overlong forms, surrogates and values past U+10FFFF are refused); `prefix` then holds
// the length of the maximal ill-formed prefix, at least 1, that one U+FFFD stands for.
std::size_t utf8_sequence(std::string_view text, std::size_t at, std::size_t& prefix);
std::size_t utf8_sequence(std::string_view text, std::size_t at);

// Appends the UTF-8 form of `code_point` (a Unicode scalar value) to `out`.
void append_utf8(std::string& out, char32_t code_point);

// `bytes` as UTF-8 with each maximal ill-formed prefix replaced by one U+FFFD.
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

}  // namespace tessalo::core
