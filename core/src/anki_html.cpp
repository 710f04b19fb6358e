/*
 * Turns card text into Anki field HTML and reads field HTML back. It covers escaping, line breaks
 * as "<br>", a scanner for the src of "<img>" tags, a decoder for a small set of character
 * references and a tag stripper for sort text. images and plain_text both decode references
 * through decode_entities, which rests on referenced_character. Every function works on bytes and
 * keeps no state between calls.
 */
#include "anki_html.h"

#include <array>
#include <charconv>
#include <optional>

#include "markup.h"
#include "utf8.h"

namespace tessalo::core::anki_html {
namespace {

// ASCII white space only; a no-break space or any other Unicode space is not a separator here.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares byte by byte, folding only A to Z: "IMG" matches "img", while non-ASCII bytes must
// match exactly.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// The character a reference's name stands for, if it names one.
std::optional<char32_t> referenced_character(std::string_view name) {
  // Names match case-sensitively, so "&AMP;" is left as written.
  static constexpr std::pair<std::string_view, char32_t> named[] = {
      {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}, {"#39", U'\''}, {"nbsp", 0xA0},
  };
  for (const auto& [known, c] : named) {
    if (name == known) return c;
  }
  // A numeric reference needs at least one character after "#"; "#x41" and "#65" both give 'A'.
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  int base = 10;
  std::string_view digits = name.substr(1);
  if (digits[0] == 'x' || digits[0] == 'X') {
    base = 16;
    digits.remove_prefix(1);
  }
  // "#x" with no digits after it is not a reference.
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // Every digit must be consumed and the value must fit 32 bits, so "#12a" or an overflowing run
  // is rejected rather than cut short.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Zero, values past U+10FFFF and UTF-16 surrogate halves are not Unicode scalars, so such text
  // keeps its "&".
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(value);
}

// decode_entities looks for the ";" only this many bytes after "&". A longer name such as
// "#x0010FFFF" (10 bytes) stays undecoded.
constexpr std::size_t longest_reference_name = 9;

// The value of an attribute that starts at `at` (just past "=" and any white space): quoted up
// to the same quote, or unquoted up to white space or ">". Returns the raw value and its end.
std::pair<std::string_view, std::size_t> attribute_value(std::string_view tag, std::size_t at) {
  // An unclosed quote runs the value to the end of the text. For a quoted value the returned end
  // lies past the closing quote, so [at, end) covers the quotes that images reports as the
  // replaceable range.
  if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
    const std::size_t close = tag.find(tag[at], at + 1);
    const std::size_t end = close == std::string_view::npos ? tag.size() : close;
    return {tag.substr(at + 1, end - at - 1), std::min(end + 1, tag.size())};
  }
  std::size_t end = at;
  while (end < tag.size() && !is_space(tag[end]) && tag[end] != '>') ++end;
  return {tag.substr(at, end - at), end};
}

}  // namespace

// Copies other bytes, UTF-8 sequences included, unchanged.
std::string attribute_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Each span is escaped before line breaks become "<br>", so the inserted tags are never escaped.
// "a\r\nb" gives "a<br>b" and "\n\n" gives two "<br>".
std::string html(std::string_view text) {
  std::string out;
  for (const markup::Span& span : markup::spans(text)) {
    const std::string escaped = attribute_escape(span.text);
    if (span.bold) out += "<b>";
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] == '\r' || escaped[i] == '\n') {
        if (escaped[i] == '\r' && i + 1 < escaped.size() && escaped[i + 1] == '\n') ++i;
        out += "<br>";
      } else {
        out += escaped[i];
      }
    }
    if (span.bold) out += "</b>";
  }
  return out;
}

std::vector<ImageSource> images(std::string_view field) {
  std::vector<ImageSource> found;
  std::size_t at = 0;
  while ((at = field.find('<', at)) != std::string_view::npos) {
    ++at;
    // Skips a "<" not followed by "img"; at already points past the "<", so the next find resumes
    // there.
    if (field.size() - at < 3 || !equals_ignoring_case(field.substr(at, 3), "img")) continue;
    at += 3;
    // "<image" and "<imgx" are other tags, while "<img>", "<img/" and a field ending in "<img" are
    // accepted.
    if (at < field.size() && !is_space(field[at]) && field[at] != '/' && field[at] != '>') continue;
    // Attributes up to the closing ">"; a name counts only at the tag's start or after white
    // space or "/".
    bool eligible = true;
    bool have_src = false;
    // A quoted value is skipped whole by attribute_value, so a ">" inside quotes does not end the
    // tag.
    while (at < field.size() && field[at] != '>') {
      if (is_space(field[at]) || field[at] == '/') {
        eligible = true;
        ++at;
        continue;
      }
      const std::size_t name_start = at;
      while (at < field.size() && !is_space(field[at]) && field[at] != '/' && field[at] != '>' && field[at] != '=')
        ++at;
      const std::string_view name = field.substr(name_start, at - name_start);
      std::size_t after = at;
      while (after < field.size() && is_space(field[after])) ++after;
      // In "data-src=x" the name is "data-src". In "alt=1src=x" the "src" follows a value with no
      // separator. Neither counts.
      const bool counts = eligible && !name.empty() && equals_ignoring_case(name, "src");
      eligible = false;
      // A name without "=" has no value; the scan goes on at the character after the name.
      if (after >= field.size() || field[after] != '=') continue;
      ++after;
      while (after < field.size() && is_space(field[after])) ++after;
      const auto [value, end] = attribute_value(field, after);
      // Only the first counting src of a tag is kept; later attributes are still parsed so the
      // scan stays in step with the tag.
      if (counts && !have_src) {
        found.push_back({decode_entities(value), after, end});
        have_src = true;
      }
      at = end;
    }
  }
  return found;
}

std::string decode_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '&') {
      // The ";" must fall within longest_reference_name bytes after the "&"; close > 0 rejects
      // "&;".
      const std::size_t close = text.substr(at + 1, longest_reference_name + 1).find(';');
      if (close != std::string_view::npos && close > 0) {
        if (auto c = referenced_character(text.substr(at + 1, close))) {
          append_utf8(out, *c);
          // Skips the name and its ";"; the loop's own ++at then steps past the ";".
          at += close + 1;
          continue;
        }
      }
    }
    out += text[at];
  }
  return out;
}

std::string plain_text(std::string_view field) {
  static constexpr std::array<std::string_view, 5> block_tags = {"br", "div", "p", "li", "tr"};
  std::string text;
  std::size_t at = 0;
  while (at < field.size()) {
    const std::size_t open = field.find('<', at);
    // A "<" with no ">" after it ends tag handling, and everything from at on is kept as text.
    const std::size_t close = open == std::string_view::npos ? open : field.find('>', open);
    if (close == std::string_view::npos) {
      text += field.substr(at);
      break;
    }
    text += field.substr(at, open - at);
    std::size_t name_start = open + 1;
    // Closing tags count too: "</div>" is treated like "<div>".
    if (name_start < close && field[name_start] == '/') ++name_start;
    std::size_t name_end = name_start;
    while (name_end < close && is_ascii_alnum(field[name_end])) ++name_end;
    const std::string_view name = field.substr(name_start, name_end - name_start);
    for (std::string_view block : block_tags) {
      // "a<div>b</div>c" becomes "a\nb\nc". A block tag at the start, or right after a break, adds
      // no second break. Names compare ignoring case.
      if (equals_ignoring_case(name, block) && !text.empty() && text.back() != '\n') text += '\n';
    }
    at = close + 1;
  }
  // Decoding runs after tags are stripped, so "&lt;b&gt;" comes out as the text "<b>" instead of
  // being removed.
  std::string decoded = decode_entities(text);
  std::string out;
  out.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    // U+00A0 is 0xC2 0xA0 in UTF-8.
    if (decoded[i] == '\xC2' && i + 1 < decoded.size() && decoded[i + 1] == '\xA0') {
      out += ' ';
      ++i;
    } else {
      out += decoded[i];
    }
  }
  return out;
}

}  // namespace tessalo::core::anki_html
