/*
 * Reads a JSON text strictly into a Source record for export. Cursor scans the text and either
 * consumes what a method names or throws ReadFailure with a byte offset. The read_value overloads
 * read each type; record types go through a field table (RecordSpec) and may be written either as
 * an object with named fields or as an array of values in table order. Unknown object keys are
 * skipped, whatever their depth, while duplicate keys, missing required fields, wrong types and
 * text after the value all stop reading. from_json catches the first failure and turns its offset
 * into a line and column within a readable message.
 */
#include "export_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "utf8.h"

namespace tessalo::core {
namespace {

// Reading stops at the first problem by throwing this; from_json turns it into the message.
struct ReadFailure {
  // A byte offset into the whole text; it becomes a line and column only in from_json.
  std::size_t offset;
  std::string detail;
};

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number as written: its text, and whether it is a plain integer (no fraction, no exponent).
struct NumberToken {
  std::string_view text;
  bool integral;
};

// Whether a decimal number that does not fit a double is too large (true) or too small.
bool overflows(std::string_view number) {
  // The text has already passed scan_number's grammar. magnitude counts integer digits from the
  // first nonzero one, and each leading zero after the point lowers it by one. For "1e400" it is 1
  // + 400 > 0, so too large; for "0.001e-400" the two zeros give -2, and -2 - 400 ≤ 0, so too
  // small.
  std::size_t at = number.front() == '-' ? 1 : 0;
  std::int64_t magnitude = 0;
  bool seen_nonzero = false;
  for (; at < number.size() && is_digit(number[at]); ++at) {
    if (number[at] != '0') seen_nonzero = true;
    if (seen_nonzero) ++magnitude;
  }
  if (at < number.size() && number[at] == '.') {
    for (++at; at < number.size() && is_digit(number[at]); ++at) {
      if (seen_nonzero) continue;
      if (number[at] != '0') {
        seen_nonzero = true;
      } else {
        --magnitude;
      }
    }
  }
  std::int64_t exponent = 0;
  if (at < number.size()) {
    ++at;  // 'e' or 'E'
    bool negative = number[at] == '-';
    if (number[at] == '-' || number[at] == '+') ++at;
    for (; at < number.size(); ++at) {
      // Capping the exponent keeps exponent * 10 well inside 64 bits for any run of exponent
      // digits.
      exponent = std::min<std::int64_t>(exponent * 10 + (number[at] - '0'), 1'000'000'000);
    }
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

// A strict JSON scanner over the whole text. Every method either consumes what it names or
// throws ReadFailure with the offset at which reading stopped.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  std::size_t offset() const { return at_; }
  bool at_end() const { return at_ == text_.size(); }

  // The next character after white space, or '\0' at the end of the text.
  char peek() {
    while (at_ < text_.size() && is_json_space(text_[at_])) ++at_;
    // The '\0' returned at the end can also be a real NUL byte in the text, which is why next_is
    // checks at_end as well.
    return at_ < text_.size() ? text_[at_] : '\0';
  }

  // Whether c comes next after white space (a NUL byte in the text is never mistaken for the end).
  bool next_is(char c) { return peek() == c && !at_end(); }

  [[noreturn]] void fail(std::string detail) const { throw ReadFailure{at_, std::move(detail)}; }
  [[noreturn]] void fail_at(std::size_t offset, std::string detail) const {
    throw ReadFailure{offset, std::move(detail)};
  }

  // Callers have skipped white space where the grammar allows it.
  [[noreturn]] void malformed(std::string_view what) const {
    // At the end of the text the message names the end rather than what was expected there.
    if (at_end()) fail("malformed JSON: unexpected end of text");
    fail("malformed JSON: " + std::string(what));
  }

  void expect(char c, std::string_view what) {
    if (!next_is(c)) malformed(what);
    ++at_;
  }

  // Consumes c when it comes next.
  bool accept(char c) {
    if (!next_is(c)) return false;
    ++at_;
    return true;
  }

  // Reports the value that starts here as the wrong kind of value.
  [[noreturn]] void wrong_type(std::string_view expected) {
    // White space is skipped first so that the reported offset is where the wrong value starts,
    // not where the caller stopped.
    peek();
    if (at_end()) malformed("");
    std::size_t start = at_;
    std::string found;
    switch (text_[start]) {
      case '{': found = "an object"; break;
      case '[': found = "an array"; break;
      case '"': found = "a string"; break;
      case 't':
      case 'f': found = "a boolean"; break;
      case 'n': found = "null"; break;
      default: {
        if (text_[start] != '-' && !is_digit(text_[start])) malformed("expected a value");
        // The number is scanned only to show it, at most 40 characters, e.g. "invalid type: found
        // floating point 1.5, expected a signed 64-bit integer".
        NumberToken number = scan_number();
        std::string shown(number.text.substr(0, 40));
        found = (number.integral ? "integer " : "floating point ") + shown;
      }
    }
    fail_at(start, "invalid type: found " + found + ", expected " + std::string(expected));
  }

  std::string read_string(std::string_view expected) {
    if (!next_is('"')) wrong_type(expected);
    ++at_;
    std::string out;
    while (true) {
      if (at_end()) malformed("");
      char c = text_[at_];
      if (c == '"') {
        ++at_;
        return out;
      }
      // JSON allows no raw bytes below 0x20 inside strings; they must arrive escaped.
      if (static_cast<unsigned char>(c) < 0x20) fail("malformed JSON: control character in a string");
      if (c == '\\') {
        read_escape(out);
        continue;
      }
      // A length of zero is taken as invalid UTF-8; otherwise the whole sequence is copied
      // unchanged.
      std::size_t length = utf8_sequence(text_, at_);
      if (length == 0) fail("malformed JSON: invalid UTF-8 in a string");
      out.append(text_.substr(at_, length));
      at_ += length;
    }
  }

  // Scans a number with JSON's grammar and leaves the cursor after it.
  NumberToken scan_number() {
    peek();
    const std::size_t start = at_;
    auto digits = [&] {
      std::size_t first = at_;
      while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
      if (at_ == first) malformed("invalid number");
    };
    accept_raw('-');
    // A leading zero is taken alone, so in "01" only "0" is the number and the "1" left behind
    // fails in whatever reads next.
    if (!accept_raw('0')) digits();
    bool integral = true;
    if (accept_raw('.')) {
      integral = false;
      digits();
    }
    if (accept_raw('e') || accept_raw('E')) {
      integral = false;
      // The exponent's sign is optional, but at least one digit must follow.
      if (!accept_raw('+')) accept_raw('-');
      digits();
    }
    return {text_.substr(start, at_ - start), integral};
  }

  std::int64_t read_integer() {
    char c = peek();
    std::size_t start = at_;
    if (at_end() || (c != '-' && !is_digit(c))) wrong_type("a signed 64-bit integer");
    NumberToken number = scan_number();
    if (!number.integral) {
      // Rewinding lets wrong_type scan the number again and report it as floating point.
      at_ = start;
      wrong_type("a signed 64-bit integer");
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
    // from_chars fails on integers past the int64 range, e.g. 9223372036854775808.
    if (error != std::errc()) {
      fail_at(start, "invalid value: integer " + std::string(number.text.substr(0, 40)) +
                         " is out of range, expected a signed 64-bit integer");
    }
    return value;
  }

  double read_number() {
    char c = peek();
    std::size_t start = at_;
    if (at_end() || (c != '-' && !is_digit(c))) wrong_type("a number");
    NumberToken number = scan_number();
    double value = 0;
    auto [end, error] = std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
    // Out of range is split: too large fails, while too small reads as a zero with the written
    // sign, so "-1e-400" gives -0.0.
    if (error == std::errc::result_out_of_range) {
      if (overflows(number.text)) fail_at(start, "invalid value: number out of range, expected a number");
      return number.text.front() == '-' ? -0.0 : 0.0;
    }
    return value;
  }

  bool read_boolean() {
    if (accept_literal("true")) return true;
    if (accept_literal("false")) return false;
    // Neither literal matched, so the value is reported as whatever kind it really is.
    wrong_type("a boolean");
  }

  bool accept_null() { return accept_literal("null"); }

  // Skips one well-formed value of any kind and depth. The nesting is kept in a list of its own
  // rather than on the call stack, so no document can exhaust the stack.
  void skip_value() {
    // Trace for {"a":[1,2]}: entering '{' pushes '}' and skips the key "a":, entering '[' pushes
    // ']', then 1 is scanned. The inner loop finds no ']' but a comma, so it breaks and 2 is
    // scanned next. Then ']' and '}' are accepted and popped, and the empty list ends the loop.
    std::vector<char> open;  // the closing bracket of each container entered
    do {
      skip_scalar_or_open(open);
      while (!open.empty()) {
        if (accept(open.back())) {
          open.pop_back();
          continue;
        }
        expect(',', open.back() == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
        // After a comma inside an object the next member's key and colon come before its value.
        if (open.back() == '}') skip_member_key();
        break;
      }
    } while (!open.empty());
  }

  // Walks the members of an object: `member(key, key_offset)` must consume each value.
  // Returns the offset of the closing brace.
  template <class OnMember>
  std::size_t for_each_member(OnMember&& member) {
    expect('{', "expected '{'");
    // Returning the brace's offset before stepping past it lets callers report missing fields at
    // the closing brace.
    if (next_is('}')) return at_++;
    while (true) {
      if (!next_is('"')) malformed("expected a key");
      // The key's offset is kept so a duplicate key can be reported where that key starts.
      std::size_t key_offset = at_;
      std::string key = read_string("a key");
      expect(':', "expected ':'");
      member(key, key_offset);
      if (next_is('}')) return at_++;
      expect(',', "expected ',' or '}'");
    }
  }

  // Walks the elements of an array: `element(index)` must consume each one.
  // Returns the number of elements.
  template <class OnElement>
  std::size_t for_each_element(OnElement&& element) {
    expect('[', "expected '['");
    std::size_t count = 0;
    if (accept(']')) return count;
    while (true) {
      // The index passed is the element's position from zero; the callback must consume exactly
      // one value.
      element(count++);
      if (accept(']')) return count;
      expect(',', "expected ',' or ']'");
    }
  }

 private:
  bool accept_raw(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool accept_literal(std::string_view literal) {
    peek();
    // substr is bounded by the text's end, so a literal cut short by the end of the text simply
    // does not match.
    if (text_.substr(at_, literal.size()) != literal) return false;
    at_ += literal.size();
    return true;
  }

  void skip_member_key() {
    if (!next_is('"')) malformed("expected a key");
    read_string("a key");
    expect(':', "expected ':'");
  }

  void skip_scalar_or_open(std::vector<char>& open) {
    while (true) {
      char c = peek();
      if (at_end()) malformed("");
      if (c == '{' || c == '[') {
        ++at_;
        char close = c == '{' ? '}' : ']';
        // An empty container is finished at once, so no closer is pushed for it.
        if (accept(close)) return;
        open.push_back(close);
        // An object being entered must begin with a key, so its key and colon are consumed before
        // its first value.
        if (close == '}') skip_member_key();
        continue;
      }
      if (c == '"') {
        read_string("a value");
      } else if (c == '-' || is_digit(c)) {
        scan_number();
      } else if (!accept_literal("true") && !accept_literal("false") && !accept_null()) {
        malformed("expected a value");
      }
      return;
    }
  }

  std::uint32_t read_hex4() {
    // Fewer than four characters left cannot hold the escape's digits.
    if (text_.size() - at_ < 4) malformed("invalid \\u escape");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[at_++];
      value <<= 4;
      if (is_digit(c)) {
        value |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        // Stepping back makes the reported offset point at the bad digit.
        --at_;
        malformed("invalid \\u escape");
      }
    }
    return value;
  }

  void read_escape(std::string& out) {
    ++at_;  // the backslash
    if (at_end()) malformed("");
    char c = text_[at_++];
    switch (c) {
      case '"': out += '"'; return;
      case '\\': out += '\\'; return;
      case '/': out += '/'; return;
      case 'b': out += '\b'; return;
      case 'f': out += '\f'; return;
      case 'n': out += '\n'; return;
      case 'r': out += '\r'; return;
      case 't': out += '\t'; return;
      case 'u': break;
      // Stepping back makes the reported offset point at the character after the backslash.
      default: --at_; malformed("invalid escape");
    }
    std::uint32_t code_point = read_hex4();
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) malformed("lone surrogate in a \\u escape");
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      if (!accept_raw('\\') || !accept_raw('u')) malformed("lone surrogate in a \\u escape");
      std::uint32_t low = read_hex4();
      if (low < 0xDC00 || low > 0xDFFF) malformed("lone surrogate in a \\u escape");
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, code_point);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The typed readers. Each record type has a field table (RecordSpec below); every other type has
// one read_value overload. All are declared before any is used, because the record readers and
// the value readers call each other.
void read_value(Cursor& in, std::string& out) { out = in.read_string("a string"); }
void read_value(Cursor& in, std::int64_t& out) { out = in.read_integer(); }
void read_value(Cursor& in, double& out) { out = in.read_number(); }
void read_value(Cursor& in, bool& out) { out = in.read_boolean(); }
// The overloads below are declared first because records, optionals and vectors read one another
// recursively.
void read_value(Cursor& in, std::pair<std::string, std::string>& out);
void read_value(Cursor& in, std::map<std::string, std::int64_t>& out);
void read_value(Cursor& in, SourceDeck& out);
void read_value(Cursor& in, SourceMedia& out);
void read_value(Cursor& in, SourceNote& out);
void read_value(Cursor& in, Shape& out);
void read_value(Cursor& in, SourceCard& out);
void read_value(Cursor& in, SourceReview& out);
void read_value(Cursor& in, SourceSeed& out);
template <class T>
void read_value(Cursor& in, std::optional<T>& out);
template <class T>
void read_value(Cursor& in, std::vector<T>& out);

// JSON null stands for "none" only in optional fields; everywhere else it is a type failure.
template <class T>
void read_value(Cursor& in, std::optional<T>& out) {
  // null resets the optional; anything else is read into a default-constructed value.
  if (in.accept_null()) {
    out.reset();
    return;
  }
  read_value(in, out.emplace());
}

template <class T>
void read_value(Cursor& in, std::vector<T>& out) {
  // The kind is checked before the vector is touched, so a wrong type leaves its contents as they
  // were.
  if (!in.next_is('[')) in.wrong_type("an array");
  // Clearing first ensures that elements from an earlier read do not remain in front of the new
  // ones.
  out.clear();
  in.for_each_element([&](std::size_t) { read_value(in, out.emplace_back()); });
}

void read_value(Cursor& in, std::pair<std::string, std::string>& out) {
  constexpr std::string_view expected = "an array of two strings";
  if (!in.next_is('[')) in.wrong_type(expected);
  std::size_t start = in.offset();
  std::size_t count = in.for_each_element([&](std::size_t index) {
    // A third element fails before it is read, at that element's position.
    if (index >= 2) in.fail("invalid length: more than 2 elements, expected " + std::string(expected));
    (index == 0 ? out.first : out.second) = in.read_string("a string");
  });
  if (count != 2) {
    // Fewer than two elements is reported at the opening bracket, e.g. ["a"] gives "invalid length
    // 1, expected an array of two strings".
    in.fail_at(start, "invalid length " + std::to_string(count) + ", expected " + std::string(expected));
  }
}

void read_value(Cursor& in, std::map<std::string, std::int64_t>& out) {
  if (!in.next_is('{')) in.wrong_type("an object of integers");
  out.clear();
  // A key written twice keeps its last value, because unlike record fields it is not checked for
  // duplicates.
  in.for_each_member([&](const std::string& key, std::size_t) { out[key] = in.read_integer(); });
}

template <class Record>
struct Field {
  std::string_view name;
  bool required;
  // Reads the value that follows into the record's field, through read_member.
  void (*read)(Cursor&, Record&);
};

// Declared only; decltype on a call yields the class a member pointer belongs to, e.g.
// Owner<&SourceDeck::id> is SourceDeck.
template <class Record, class T>
Record owner_of(T Record::*);

template <auto member>
using Owner = decltype(owner_of(member));

template <auto member>
void read_member(Cursor& in, Owner<member>& record) {
  read_value(in, record.*member);
}

template <auto member>
constexpr Field<Owner<member>> required_field(std::string_view name) {
  return {name, true, &read_member<member>};
}

template <auto member>
constexpr Field<Owner<member>> defaulted_field(std::string_view name) {
  return {name, false, &read_member<member>};
}

// Field tables in declaration order: the order decides which missing field is named first and
// which value is which in the array form.
template <class Record>
struct RecordSpec;

template <>
struct RecordSpec<Source> {
  static constexpr std::string_view name = "Source";
  static constexpr std::array fields{
      required_field<&Source::now_ms>("now_ms"),   defaulted_field<&Source::utc_offset_seconds>("utc_offset_seconds"),
      required_field<&Source::decks>("decks"),     defaulted_field<&Source::media>("media"),
      required_field<&Source::notes>("notes"),     required_field<&Source::cards>("cards"),
      defaulted_field<&Source::reviews>("reviews"), defaulted_field<&Source::seeds>("seeds"),
  };
};

template <>
struct RecordSpec<SourceDeck> {
  static constexpr std::string_view name = "SourceDeck";
  static constexpr std::array fields{
      required_field<&SourceDeck::id>("id"),
      required_field<&SourceDeck::name>("name"),
      defaulted_field<&SourceDeck::parent_id>("parent_id"),
  };
};

template <>
struct RecordSpec<SourceMedia> {
  static constexpr std::string_view name = "SourceMedia";
  static constexpr std::array fields{
      required_field<&SourceMedia::id>("id"),
      defaulted_field<&SourceMedia::content_type>("content_type"),
  };
};

template <>
struct RecordSpec<SourceNote> {
  static constexpr std::string_view name = "SourceNote";
  static constexpr std::array fields{
      required_field<&SourceNote::id>("id"),
      required_field<&SourceNote::deck_id>("deck_id"),
      required_field<&SourceNote::note_type>("note_type"),
      required_field<&SourceNote::fields>("fields"),
      defaulted_field<&SourceNote::field_versions>("field_versions"),
      defaulted_field<&SourceNote::tags>("tags"),
      required_field<&SourceNote::created_ms>("created_ms"),
      defaulted_field<&SourceNote::updated_ms>("updated_ms"),
      defaulted_field<&SourceNote::media_id>("media_id"),
      defaulted_field<&SourceNote::shapes>("shapes"),
      defaulted_field<&SourceNote::deleted>("deleted"),
      defaulted_field<&SourceNote::reversed>("reversed"),
  };
};

template <>
struct RecordSpec<Shape> {
  static constexpr std::string_view name = "Shape";
  static constexpr std::array fields{
      required_field<&Shape::ord>("ord"), required_field<&Shape::x>("x"), required_field<&Shape::y>("y"),
      required_field<&Shape::w>("w"),     required_field<&Shape::h>("h"),
  };
};

template <>
struct RecordSpec<SourceCard> {
  static constexpr std::string_view name = "SourceCard";
  static constexpr std::array fields{
      required_field<&SourceCard::id>("id"),
      required_field<&SourceCard::note_id>("note_id"),
      required_field<&SourceCard::deck_id>("deck_id"),
      required_field<&SourceCard::ordinal>("ordinal"),
      defaulted_field<&SourceCard::suspended>("suspended"),
      required_field<&SourceCard::created_ms>("created_ms"),
      defaulted_field<&SourceCard::updated_ms>("updated_ms"),
  };
};

template <>
struct RecordSpec<SourceReview> {
  static constexpr std::string_view name = "SourceReview";
  static constexpr std::array fields{
      defaulted_field<&SourceReview::id>("id"),
      required_field<&SourceReview::card_id>("card_id"),
      required_field<&SourceReview::at_ms>("at_ms"),
      required_field<&SourceReview::rating>("rating"),
      defaulted_field<&SourceReview::duration_ms>("duration_ms"),
  };
};

template <>
struct RecordSpec<SourceSeed> {
  static constexpr std::string_view name = "SourceSeed";
  static constexpr std::array fields{
      required_field<&SourceSeed::card_id>("card_id"),
      required_field<&SourceSeed::ease_factor>("ease_factor"),
      required_field<&SourceSeed::interval_days>("interval_days"),
      required_field<&SourceSeed::last_reviewed_ms>("last_reviewed_ms"),
      defaulted_field<&SourceSeed::reps>("reps"),
      defaulted_field<&SourceSeed::lapses>("lapses"),
  };
};

template <class Record>
void read_object(Cursor& in, Record& record) {
  constexpr auto& fields = RecordSpec<Record>::fields;
  // One flag per table entry records which fields have been read, both to refuse duplicates and to
  // find missing ones.
  std::array<bool, fields.size()> seen{};
  std::size_t close = in.for_each_member([&](const std::string& key, std::size_t key_offset) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != key) continue;
      if (seen[i]) in.fail_at(key_offset, "duplicate field \"" + key + "\"");
      seen[i] = true;
      fields[i].read(in, record);
      return;
    }
    // Keys not in the table are skipped with their whole value, however deeply nested.
    in.skip_value();
  });
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) {
      // Required fields are checked in table order, so the first missing one is named, at the
      // closing brace.
      in.fail_at(close, "missing field \"" + std::string(fields[i].name) + "\"");
    }
  }
}

// The array form: the field values in declaration order; absent trailing values take their
// defaults, but only when none of them is required.
template <class Record>
void read_array(Cursor& in, Record& record) {
  constexpr auto& fields = RecordSpec<Record>::fields;
  std::string expected =
      "struct " + std::string(RecordSpec<Record>::name) + " with " + std::to_string(fields.size()) + " elements";
  std::size_t count = in.for_each_element([&](std::size_t index) {
    if (index >= fields.size()) {
      // A value beyond the table's length fails before it is read, at that value's position.
      in.fail("invalid length: more than " + std::to_string(fields.size()) + " elements, expected " + expected);
    }
    fields[index].read(in, record);
  });
  for (std::size_t i = count; i < fields.size(); ++i) {
    if (fields[i].required) {
      // for_each_element has just consumed the closing ']', so offset() - 1 points at it.
      in.fail_at(in.offset() - 1, "invalid length " + std::to_string(count) + ", expected " + expected);
    }
  }
}

template <class Record>
void read_record(Cursor& in, Record& record) {
  // Resetting first gives every defaulted field its Record{} value and drops anything from an
  // earlier read.
  record = Record{};
  if (in.next_is('{')) return read_object(in, record);
  if (in.next_is('[')) return read_array(in, record);
  in.wrong_type("struct " + std::string(RecordSpec<Record>::name));
}

void read_value(Cursor& in, SourceDeck& out) { read_record(in, out); }
void read_value(Cursor& in, SourceMedia& out) { read_record(in, out); }
void read_value(Cursor& in, SourceNote& out) { read_record(in, out); }
void read_value(Cursor& in, Shape& out) { read_record(in, out); }
void read_value(Cursor& in, SourceCard& out) { read_record(in, out); }
void read_value(Cursor& in, SourceReview& out) { read_record(in, out); }
void read_value(Cursor& in, SourceSeed& out) { read_record(in, out); }

// 1-based line and column (in characters) of a byte offset.
std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column};
}

}  // namespace

Expected<Source, std::string> Source::from_json(std::string_view text) {
  Cursor in(text);
  try {
    Source source;
    read_record(in, source);
    // Trailing white space is allowed; anything else after the record fails.
    in.peek();
    if (!in.at_end()) in.fail("text after the value");
    return source;
  } catch (const ReadFailure& failure) {
    auto [line, column] = line_and_column(text, failure.offset);
    return Unexpected{std::string("The collection could not be read for export (") + failure.detail + " at line " +
                      std::to_string(line) + " column " + std::to_string(column) + ")."};
  }
}

}  // namespace tessalo::core
