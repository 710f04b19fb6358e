#include "cloze.h"

#include <algorithm>
#include <utility>

namespace tessalo::core::cloze {
namespace {

constexpr std::string_view kSeparator = "::";
constexpr std::uint32_t kLargestOrdinal = 65535;

enum class Token { kOpen, kClose, kOther };

// Braces are read in pairs from the left: "{{" opens, "}}" closes, any other byte stands alone.
Token token_at(std::string_view text, std::size_t at) {
  if (at + 1 < text.size() && text[at] == text[at + 1]) {
    if (text[at] == '{') return Token::kOpen;
    if (text[at] == '}') return Token::kClose;
  }
  return Token::kOther;
}

std::size_t token_length(Token token) { return token == Token::kOther ? 1 : 2; }

// Finds the "}}" that closes a deletion body: the first one met at depth zero, counting each
// "{{" in the body up and each later "}}" down. Searching afresh from every candidate body
// would take quadratic time on texts such as many "{{c1::" with no close, so the depth is
// counted once over the whole text instead. A body starts right after "::", where the pairing
// of braces read from the body agrees with the pairing read from the text's start; so the depth
// inside a body is the text's running depth minus its value at the body's start, and the body
// closes at the first "}}" after its start whose running depth equals that value.
class Closer {
 public:
  explicit Closer(std::string_view text) : text_(text) {
    std::int64_t depth = 0;
    for (std::size_t at = 0; at < text.size();) {
      const auto token = token_at(text, at);
      if (token == Token::kClose) closes_.emplace_back(depth--, at);
      if (token == Token::kOpen) ++depth;
      at += token_length(token);
    }
    std::sort(closes_.begin(), closes_.end());
  }

  // Where the body starting at `body` closes, or npos. `body` must follow "::" and not be
  // smaller than in any earlier call.
  std::size_t close_of(std::size_t body) {
    while (cursor_ < body) {
      const auto token = token_at(text_, cursor_);
      if (token == Token::kOpen) ++depth_;
      if (token == Token::kClose) --depth_;
      cursor_ += token_length(token);
    }
    const auto found = std::lower_bound(closes_.begin(), closes_.end(), std::pair{depth_, body});
    if (found == closes_.end() || found->first != depth_) return std::string_view::npos;
    return found->second;
  }

 private:
  std::string_view text_;
  std::vector<std::pair<std::int64_t, std::size_t>> closes_;  // (running depth, position)
  std::size_t cursor_ = 0;
  std::int64_t depth_ = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Opening {
  std::uint16_t ordinal;
  std::size_t body;  // the first byte after "::"
};

// The opening "{{c<n>::" at `at`, if one starts there.
std::optional<Opening> opening_at(std::string_view text, std::size_t at) {
  if (text.substr(at, 3) != "{{c") return std::nullopt;
  const std::size_t digits = at + 3;
  std::size_t after = digits;
  std::uint32_t value = 0;
  bool fits = true;
  for (; after < text.size() && is_digit(text[after]); ++after) {
    if (fits) {
      value = value * 10 + static_cast<std::uint32_t>(text[after] - '0');
      fits = value <= kLargestOrdinal;
    }
  }
  if (after == digits || !fits || value == 0) return std::nullopt;
  if (text.substr(after, kSeparator.size()) != kSeparator) return std::nullopt;
  return Opening{static_cast<std::uint16_t>(value), after + kSeparator.size()};
}

// A deletion as found, viewing the text it was found in.
struct Found {
  std::uint16_t ordinal;
  std::string_view text;
  std::optional<std::string_view> hint;
  std::size_t start;
  std::size_t end;
};

Found make_found(std::string_view text, std::size_t start, const Opening& opening,
                 std::size_t close) {
  const auto body = text.substr(opening.body, close - opening.body);
  Found found{opening.ordinal, body, std::nullopt, start, close + 2};
  const auto separator = body.find(kSeparator);
  if (separator != std::string_view::npos) {
    found.text = body.substr(0, separator);
    const auto hint = body.substr(separator + kSeparator.size());
    if (!hint.empty()) found.hint = hint;
  }
  return found;
}

// Calls `visit` with each deletion in text order until it returns false.
template <class Visit>
void scan(std::string_view text, Visit visit) {
  std::optional<Closer> closer;
  // No deletion opens in the last four bytes.
  for (std::size_t at = 0; at + 4 < text.size();) {
    const auto opening = opening_at(text, at);
    if (!opening) {
      ++at;
      continue;
    }
    if (!closer) closer.emplace(text);
    const auto close = closer->close_of(opening->body);
    if (close == std::string_view::npos) {
      ++at;
      continue;
    }
    const auto found = make_found(text, at, *opening, close);
    if (!visit(found)) return;
    at = found.end;
  }
}

}  // namespace

std::vector<Deletion> parse(std::string_view text) {
  std::vector<Deletion> deletions;
  scan(text, [&](const Found& found) {
    deletions.push_back({found.ordinal, std::string(found.text),
                         found.hint ? std::optional<std::string>(*found.hint) : std::nullopt,
                         found.start, found.end});
    return true;
  });
  return deletions;
}

bool is_cloze(std::string_view text) {
  bool any = false;
  scan(text, [&](const Found&) {
    any = true;
    return false;  // one is enough
  });
  return any;
}

std::vector<std::uint16_t> ordinals(std::string_view text) {
  std::vector<std::uint16_t> numbers;
  scan(text, [&](const Found& found) {
    numbers.push_back(found.ordinal);
    return true;
  });
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

Rendered render(std::string_view text, std::uint16_t ordinal) {
  Rendered card;
  card.question.reserve(text.size());
  card.answer.reserve(text.size());
  auto add = [&](std::string_view question, std::string_view answer) {
    card.question += question;
    card.answer += answer;
  };
  std::size_t copied = 0;
  scan(text, [&](const Found& found) {
    const auto before = text.substr(copied, found.start - copied);
    add(before, before);
    if (found.ordinal == ordinal) {
      card.present = true;
      add("[", "[");
      add(found.hint.value_or("..."), found.text);
      add("]", "]");
    } else {
      add(found.text, found.text);
    }
    copied = found.end;
    return true;
  });
  const auto rest = text.substr(copied);
  add(rest, rest);
  return card;
}

}  // namespace tessalo::core::cloze
