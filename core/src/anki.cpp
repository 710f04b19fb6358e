/*
 * Reads an Anki package into typed records. The zip is opened on a duplicate of the caller's
 * descriptor. The first collection member present is copied, or decoded as Zstandard frames when
 * its name ends in 'b', into a scratch file under an output cap. That file is opened as a SQLite
 * database whose col row and tables give decks, note types, notes, cards and reviews. Readers and
 * Writers move bytes: a Reader returns a count, 0 at the end and a negative number on failure, and
 * a Writer returns an Error or nothing. The media map is read last, from JSON, Zstandard JSON or a
 * protobuf message.
 */
#include "anki.h"

#include <unistd.h>
#include <unicode/utf8.h>
#include <zip.h>
#define ZSTD_STATIC_LINKING_ONLY  // frame header inspection
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <tuple>
#include <utility>

#include "numeric.h"
#include "os_error.h"
#include "sqlite.h"
#include "unicode.h"

namespace tessalo::core::anki {

namespace {

using Json = nlohmann::json;
using MediaMap = std::map<std::string, std::string>;

// Fixed namespaces for name-based version 5 ids, so the same note and card give the same id on
// every import; the static local builds each once.
const Uuid& card_namespace() {
  static const Uuid id = uuid_constant("74657373-616c-6f00-6361-726400000001");
  return id;
}

const Uuid& note_namespace() {
  static const Uuid id = uuid_constant("74657373-616c-6f00-6e6f-746500000001");
  return id;
}

Error unreadable() {
  return {"That file is not a readable .apkg or .colpkg. Export it from Anki again and choose that file."};
}

Error too_large() {
  return {"That collection expands to more than 1 GB, which is more than Tessalo can bring in. "
          "Nothing was added."};
}

// `cause` is either the decoder's error name or a fixed phrase, shown in parentheses to the user.
Error undecodable(std::string_view cause) {
  return {"This package's collection could not be decompressed (" + std::string(cause) + ")."};
}

// The list is built from `collection_members` in their declared order, so the message always names
// exactly the members that collection_file looks for.
Error no_collection() {
  std::string names;
  for (const std::string_view member : collection_members) {
    if (!names.empty()) names += ", ";
    names += member;
  }
  return {"That file does not contain an Anki collection. Expected one of " + names + " inside the package."};
}

Error damaged_collection() {
  return {"That file's collection could not be read. It may be damaged; exporting it from Anki again "
          "usually fixes that."};
}

Error no_col_table() { return {"That file's collection could not be read: it has no col table."}; }

// A short write loops on the rest, EINTR retries the same span, and any other failure returns the
// errno text. For example, 10 bytes with a first write of 4 leave a 6-byte span for the next pass.
Writer file_writer(int fd) {
  return [fd](std::span<const std::uint8_t> bytes) -> std::optional<Error> {
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return Error{os_error_text(errno)};
      bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return std::nullopt;
  };
}

// The lambda keeps a reference to `into`, so the vector must outlive the Writer; appending never
// reports a failure.
Writer memory_writer(std::vector<std::uint8_t>& into) {
  return [&into](std::span<const std::uint8_t> bytes) -> std::optional<Error> {
    into.insert(into.end(), bytes.begin(), bytes.end());
    return std::nullopt;
  };
}

// A chunk buffer left uninitialised: it is always written before it is read, and zeroing 1 MiB
// per use shows up in every small read.
struct Chunk {
  // make_unique_for_overwrite leaves the bytes uninitialised; the default size is copy_chunk.
  explicit Chunk(std::size_t size = copy_chunk)
      : bytes(std::make_unique_for_overwrite<std::uint8_t[]>(size)), size(size) {}
  std::span<std::uint8_t> all() { return {bytes.get(), size}; }
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size;
};

// Compressed input is read ahead this far; the decoder keeps its own window.
constexpr std::size_t input_buffer = 64 * 1024;

// The lambda is mutable so each call continues where the last stopped; once the captured span is
// used up it returns 0, which every caller reads as the end of input.
Reader memory_reader(std::span<const std::uint8_t> bytes) {
  return [bytes](std::span<std::uint8_t> into) mutable -> std::int64_t {
    const std::size_t n = std::min(into.size(), bytes.size());
    std::copy_n(bytes.begin(), n, into.begin());
    bytes = bytes.subspan(n);
    return static_cast<std::int64_t>(n);
  };
}

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileClose>;

// zip_fread returns -1 on failure, which callers of a Reader treat as an unreadable input; `file`
// must stay open while the Reader is used.
Reader zip_reader(zip_file_t* file) {
  return [file](std::span<std::uint8_t> into) -> std::int64_t {
    return zip_fread(file, into.data(), into.size());
  };
}

// --- Zstandard ---

struct DCtxFree {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

// A buffered view of a Reader that lets the decoder look ahead at a frame header.
class Buffered {
 public:
  // `read` is kept by reference, so the Reader passed in must outlive this object.
  explicit Buffered(const Reader& read) : read_(read), buffer_(input_buffer) {}

  // Makes at least `wanted` bytes available unless the input ends first; false on a read error.
  bool fill(std::size_t wanted) {
    // Returning true with fewer than `wanted` bytes is how the end of input shows; callers check
    // available() afterwards.
    if (available() >= wanted || ended_) return true;
    const std::span<std::uint8_t> buffer = buffer_.all();
    // Unconsumed bytes move to the front so the free tail can be filled. For example, start 60000
    // and end 65536 move 5536 bytes to offset 0.
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(start_),
              buffer.begin() + static_cast<std::ptrdiff_t>(end_), buffer.begin());
    end_ -= start_;
    start_ = 0;
    // Stops once `wanted` bytes are buffered or the buffer is full, so a request larger than
    // input_buffer yields at most the buffer.
    while (end_ < wanted && end_ < buffer.size()) {
      const std::int64_t got = read_(buffer.subspan(end_));
      if (got < 0) return false;
      // A zero-byte read sets `ended_` for good; later fills return at once without reading again.
      if (got == 0) {
        ended_ = true;
        break;
      }
      end_ += static_cast<std::size_t>(got);
    }
    return true;
  }
  std::size_t available() const { return end_ - start_; }
  const std::uint8_t* data() const { return buffer_.bytes.get() + start_; }
  void consume(std::size_t n) { start_ += n; }

 private:
  const Reader& read_;
  Chunk buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

// These three codes mean the frame header itself was not accepted. They are reported by name
// through undecodable, while any other decoder error reads as an unreadable file.
bool is_frame_header_error(std::size_t code) {
  const ZSTD_ErrorCode error = ZSTD_getErrorCode(code);
  return error == ZSTD_error_prefix_unknown || error == ZSTD_error_frameParameter_unsupported ||
         error == ZSTD_error_frameParameter_windowTooLarge;
}

// Decodes the frame at the start of `input` into `write`, failing past `cap` output bytes.
Expected<std::uint64_t, Error> inflate_frame(Buffered& input, ZSTD_DCtx* context, const Writer& write,
                                             std::uint64_t cap) {
  // The header is checked before decoding so an unknown or unsupported frame is named.
  // ZSTD_getFrameHeader returns 0 for a complete header, a positive count of bytes still missing,
  // or an error code.
  if (!input.fill(ZSTD_FRAMEHEADERSIZE_MAX)) return Unexpected{unreadable()};
  ZSTD_frameHeader header{};
  const std::size_t needed = ZSTD_getFrameHeader(&header, input.data(), input.available());
  if (ZSTD_isError(needed)) return Unexpected{undecodable(ZSTD_getErrorName(needed))};
  // A positive count after filling ZSTD_FRAMEHEADERSIZE_MAX bytes means the input ended before the
  // header was complete.
  if (needed > 0) return Unexpected{undecodable("the input ends inside a frame header")};

  // Resetting only the session lets one context decode frame after frame without carrying state
  // from the previous one.
  ZSTD_DCtx_reset(context, ZSTD_reset_session_only);
  Chunk out;
  std::uint64_t total = 0;
  while (true) {
    // The buffer is refilled only once it is empty; empty input with the frame unfinished means
    // the frame was cut short.
    if (input.available() == 0) {
      if (!input.fill(input_buffer)) return Unexpected{unreadable()};
      if (input.available() == 0) return Unexpected{unreadable()};  // the frame is cut short
    }
    ZSTD_inBuffer in{input.data(), input.available(), 0};
    ZSTD_outBuffer produced{out.bytes.get(), out.size, 0};
    const std::size_t result = ZSTD_decompressStream(context, &produced, &in);
    input.consume(in.pos);
    if (ZSTD_isError(result)) {
      if (is_frame_header_error(result)) return Unexpected{undecodable(ZSTD_getErrorName(result))};
      return Unexpected{unreadable()};
    }
    if (produced.pos > 0) {
      total += produced.pos;
      // The cap is checked before writing, so a chunk that would pass it is never written. With
      // `cap` 100 and chunks of 60 and 60, the second is refused.
      if (total > cap) return Unexpected{too_large()};
      if (auto failure = write(out.all().first(produced.pos))) return Unexpected{std::move(*failure)};
    }
    // A result of 0 means the frame is fully decoded and flushed; bytes after it stay buffered for
    // the next frame.
    if (result == 0) return total;
  }
}

// --- JSON ---

// Nothing a package holds in JSON nests more than a few levels. Deeper text is refused as
// unreadable, so that no later walk over a value (printing, copying, comparing) recurses without
// bound; the parser itself keeps its nesting on the heap.
constexpr int max_json_depth = 100;

std::optional<Json> parse_json(std::string_view text) {
  bool too_deep = false;
  // `depth` counts the containers already open around the event.
  const auto within_depth = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // With max_json_depth 100, the 101st nested opening sets `too_deep`; from then on every event
    // is discarded, and the flag alone decides the result.
    if (opens && depth >= max_json_depth) too_deep = true;
    return !too_deep;
  };
  // Passing false for exceptions makes malformed text come back as a discarded value instead of
  // throwing.
  Json value = Json::parse(text, within_depth, false);
  if (too_deep || value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<Json> json_object(std::string_view text) {
  text = trim_white_space(text);
  // Blank text or the literal "{}" counts as absent, so callers fall back to the collection's
  // tables; text such as "{ }" parses to an empty object, which callers also check.
  if (text.empty() || text == "{}") return std::nullopt;
  auto value = parse_json(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

// Strings use their leading integer. Unsigned values above the int64 maximum saturate, floats are
// truncated toward zero and then saturated (3.9 gives 3, -3.9 gives -3), and anything else gives
// 0.
std::int64_t json_to_i(const Json& value) {
  if (value.is_string()) return sqlite::leading_integer(value.get_ref<const std::string&>());
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    return n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) return saturating_cast<std::int64_t>(std::trunc(value.get<double>()));
  return 0;
}

// A name: a string as it is, null as empty, a number or boolean as its JSON text. An array or
// object is not a name and gives none; callers treat it as a missing or unreadable name.
std::optional<std::string> json_to_s(const Json& value) {
  if (value.is_null()) return std::string();
  if (value.is_string()) return value.get<std::string>();
  if (value.is_structured()) return std::nullopt;
  // Scalars print in compact form, so 42 becomes "42" and true becomes "true"; invalid UTF-8 in
  // the text is replaced rather than thrown on.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string name_or_empty(const Json* value) {
  if (!value) return {};
  return json_to_s(*value).value_or(std::string());
}

// Returns null both for a non-object and for a missing key, so chained lookups on odd JSON shapes
// need no type checks.
const Json* member_of(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// (member name, file name) pairs visited in ascending order of member name, so that of two
// entries naming the same file the one whose member sorts last wins.
MediaMap media_map_of(std::vector<std::pair<std::string, std::string>> entries) {
  // Names are compared as strings, not numbers. With ("2","a.png") and ("10","a.png"), "10" sorts
  // first, so "a.png" maps to "2". The stable sort keeps input order among equal member names.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  MediaMap map;
  for (auto& [member, file] : entries) map[std::move(file)] = std::move(member);
  return map;
}

std::optional<Json> parse_json(std::span<const std::uint8_t> bytes) {
  return parse_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<MediaMap> media_map_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [key, file] : value.items()) {
    auto name = json_to_s(file);
    // A single value that is not a name, an array or object, rejects the whole map.
    if (!name) return std::nullopt;
    entries.emplace_back(key, std::move(*name));
  }
  return media_map_of(std::move(entries));
}

// --- the MediaEntries protobuf message ---
// MediaEntries { repeated MediaEntry entries = 1; }
// MediaEntry { string name = 1; uint32 size = 2; bytes sha1 = 3; optional uint32 legacy_zip_filename = 255; }

class ProtoReader {
 public:
  explicit ProtoReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool done() const { return position_ >= bytes_.size(); }

  // Reads up to ten bytes, seven bits each, low group first: 0x96 0x01 gives 0x16 | 1<<7 = 150. An
  // eleventh continuation byte or the end of input gives nothing.
  std::optional<std::uint64_t> varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (position_ >= bytes_.size()) return std::nullopt;
      const std::uint8_t byte = bytes_[position_++];
      value |= std::uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
  }
  std::optional<std::span<const std::uint8_t>> length_delimited() {
    const auto length = varint();
    // The length is compared with the bytes that remain rather than added to the position, so a
    // huge declared length cannot overflow.
    if (!length || *length > bytes_.size() - position_) return std::nullopt;
    const auto field = bytes_.subspan(position_, static_cast<std::size_t>(*length));
    position_ += static_cast<std::size_t>(*length);
    return field;
  }
  // Skips a field of an unknown number; false for group wire types and truncated fields.
  bool skip(std::uint64_t wire_type) {
    // Wire types 3 and 4 (groups), 6 and 7 are refused, so an unknown field of those types fails
    // the whole message.
    switch (wire_type) {
      case 0: return varint().has_value();
      case 1: return advance(8);
      case 2: return length_delimited().has_value();
      case 5: return advance(4);
      default: return false;
    }
  }

 private:
  bool advance(std::size_t n) {
    if (n > bytes_.size() - position_) return false;
    position_ += n;
    return true;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

constexpr std::uint64_t wire_varint = 0;
constexpr std::uint64_t wire_length_delimited = 2;

bool is_valid_utf8(std::span<const std::uint8_t> bytes) {
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(bytes.size());
  while (i < length) {
    UChar32 c = 0;
    // U8_NEXT sets `c` negative on an ill-formed sequence and always advances `i`, so the loop
    // ends.
    U8_NEXT(bytes.data(), i, length, c);
    if (c < 0) return false;
  }
  return true;
}

struct MediaEntry {
  std::string name;
  std::optional<std::uint32_t> legacy_zip_filename;
};

// A later name field replaces an earlier one. Field 255 keeps only the low 32 bits of its varint.
// A known field number with the wrong wire type rejects the entry, while fields 2 and 3 of the
// right types and unknown fields are skipped.
std::optional<MediaEntry> parse_media_entry(std::span<const std::uint8_t> bytes) {
  ProtoReader reader(bytes);
  MediaEntry entry;
  while (!reader.done()) {
    const auto key = reader.varint();
    if (!key) return std::nullopt;
    const std::uint64_t field = *key >> 3, wire = *key & 7;
    if (field == 1 && wire == wire_length_delimited) {
      const auto name = reader.length_delimited();
      if (!name || !is_valid_utf8(*name)) return std::nullopt;
      entry.name.assign(name->begin(), name->end());
    } else if (field == 255 && wire == wire_varint) {
      const auto number = reader.varint();
      if (!number) return std::nullopt;
      entry.legacy_zip_filename = static_cast<std::uint32_t>(*number);
    } else if (field == 1 || field == 255 || (field == 2 && wire != wire_varint) ||
               (field == 3 && wire != wire_length_delimited)) {
      return std::nullopt;
    } else if (!reader.skip(wire)) {
      return std::nullopt;
    }
  }
  return entry;
}

std::optional<MediaMap> media_map_from_protobuf(std::span<const std::uint8_t> bytes) {
  ProtoReader reader(bytes);
  std::vector<std::pair<std::string, std::string>> entries;
  std::uint64_t index = 0;
  while (!reader.done()) {
    const auto key = reader.varint();
    if (!key) return std::nullopt;
    const std::uint64_t field = *key >> 3, wire = *key & 7;
    // Field 1 is the only one read; any other field number is skipped if its wire type allows it.
    if (field == 1) {
      if (wire != wire_length_delimited) return std::nullopt;
      const auto bytes_of_entry = reader.length_delimited();
      if (!bytes_of_entry) return std::nullopt;
      auto entry = parse_media_entry(*bytes_of_entry);
      if (!entry) return std::nullopt;
      // Without legacy_zip_filename the member name is the entry's position among all entries,
      // counting those that had one. For example, a third entry without it gives "2".
      const std::uint64_t member = entry->legacy_zip_filename ? *entry->legacy_zip_filename : index;
      entries.emplace_back(std::to_string(member), std::move(entry->name));
      ++index;
    } else if (!reader.skip(wire)) {
      return std::nullopt;
    }
  }
  return media_map_of(std::move(entries));
}

// --- collection tables ---

const sqlite::Table* find_table(const std::vector<sqlite::Table>& tables, std::string_view name) {
  // Matches names of equal length ignoring ASCII case only; bytes outside A-Z compare exactly, and
  // the first match wins.
  for (const sqlite::Table& table : tables) {
    if (table.name.size() == name.size() &&
        std::equal(name.begin(), name.end(), table.name.begin(), [](char a, char b) {
          const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
          return lower(a) == lower(b);
        })) {
      return &table;
    }
  }
  return nullptr;
}

std::vector<std::string> split_fields(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    // Fields are split at the 0x1F separator. Empty text gives no fields, and "a\x1f" gives "a"
    // and an empty field; at the last field, npos minus start makes substr run to the end.
    const std::size_t separator = text.find('\x1f', start);
    parts.push_back(text.substr(start, separator - start));
    if (separator == std::string::npos) break;
    start = separator + 1;
  }
  return parts;
}

// The collection database with its tables; a reader error while selecting unwinds as
// sqlite::Error to read_collection. Rows are handed over one at a time and never gathered, so
// reading holds little more than the typed records it builds.
class CollectionTables {
 public:
  // Keeps references: the database and the table list must outlive this object.
  CollectionTables(sqlite::Database& database, const std::vector<sqlite::Table>& tables)
      : database_(database), tables_(tables) {}

  // Hands each row of table `name` (ignoring ASCII case) with `columns` to `visit`; false
  // without such a table.
  bool each(std::string_view name, const std::vector<std::string>& columns,
            const std::function<void(sqlite::Row&&)>& visit) {
    const sqlite::Table* table = find_table(tables_, name);
    if (!table) return false;
    // The select failure is thrown as it is, so every table read inside read_collection's try
    // block reports a damaged collection.
    if (auto failure = database_.select_each(*table, columns, visit)) throw std::move(*failure);
    return true;
  }

 private:
  sqlite::Database& database_;
  const std::vector<sqlite::Table>& tables_;
};

std::vector<Deck> decks_of(const std::string& decks_json, CollectionTables& tables) {
  std::vector<Deck> decks;
  // A non-empty object in col.decks takes precedence: each key's leading integer is the id.
  // Otherwise the decks table is read, and a collection with neither gives no decks.
  if (const auto object = json_object(decks_json); object && !object->empty()) {
    for (const auto& [key, entry] : object->items()) {
      decks.push_back({name_or_empty(member_of(entry, "name")), sqlite::leading_integer(key)});
    }
    return decks;
  }
  tables.each("decks", {"id", "name"}, [&](sqlite::Row&& row) {
    std::string name;
    const std::vector<std::string> parts = split_fields(row[1].as_text());
    // Table names separate levels with 0x1F, rebuilt with "::": "Lang\x1fFrench" gives
    // "Lang::French".
    for (std::size_t i = 0; i < parts.size(); ++i) name += (i ? "::" : "") + parts[i];
    decks.push_back({std::move(name), row[0].as_i64()});
  });
  return decks;
}

std::vector<NoteType> note_types_of(const std::string& models_json, CollectionTables& tables) {
  std::vector<NoteType> types;
  if (const auto object = json_object(models_json); object && !object->empty()) {
    for (const auto& [key, entry] : object->items()) {
      NoteType type{{}, sqlite::leading_integer(key)};
      const Json* fields = member_of(entry, "flds");
      if (fields && fields->is_array()) {
        std::vector<std::pair<std::int64_t, std::string>> ordered;
        for (const Json& field : *fields) {
          const Json* ord = member_of(field, "ord");
          // A missing ord counts as 0. Sorting the pairs orders fields by ord, and equal ords by
          // name.
          ordered.emplace_back(ord ? json_to_i(*ord) : 0, name_or_empty(member_of(field, "name")));
        }
        std::sort(ordered.begin(), ordered.end());
        for (auto& [ord, name] : ordered) type.field_names.push_back(std::move(name));
      }
      types.push_back(std::move(type));
    }
    return types;
  }
  std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> fields;
  tables.each("fields", {"ntid", "ord", "name"}, [&](sqlite::Row&& row) {
    fields.emplace_back(row[0].as_i64(), row[1].as_i64(), row[2].as_text());
  });
  // Sorting by (note type, ord, name) makes each type's fields contiguous, so a new type starts
  // whenever the id changes. A type with no fields never appears on this path.
  std::sort(fields.begin(), fields.end());
  for (auto& [note_type, ord, name] : fields) {
    if (types.empty() || types.back().id != note_type) types.push_back({{}, note_type});
    types.back().field_names.push_back(std::move(name));
  }
  return types;
}

std::vector<Note> notes_of(CollectionTables& tables) {
  std::vector<Note> notes;
  tables.each("notes", {"id", "guid", "mid", "tags", "flds"}, [&](sqlite::Row&& row) {
    // Tags are trimmed of surrounding white space, and the fields are split at 0x1F.
    notes.push_back({row[1].as_text(), std::string(trim_white_space(row[3].as_text())), split_fields(row[4].as_text()),
                     row[0].as_i64(), row[2].as_i64()});
  });
  return notes;
}

std::vector<Card> cards_of(CollectionTables& tables) {
  std::vector<Card> cards;
  tables.each("cards", {"id", "nid", "did", "ord", "type", "queue", "due", "ivl", "factor", "reps", "lapses"},
              [&](sqlite::Row&& row) {
                const std::int64_t factor = row[8].as_i64();
                cards.push_back({row[0].as_i64(), row[1].as_i64(), row[2].as_i64(), row[3].as_i64(),
                                 row[4].as_i64(), row[5].as_i64(), row[6].as_i64(), row[7].as_i64(),
                                 factor == 0 ? 2.5 : static_cast<double>(factor) / 1000.0, row[9].as_i64(),
                                 row[10].as_i64()});
              });
  return cards;
}

// The reviews with a rating, and whether the review log has any row at all.
std::pair<std::vector<Review>, bool> reviews_of(CollectionTables& tables) {
  std::vector<Review> reviews;
  bool any_row = false;
  tables.each("revlog", {"id", "cid", "ease", "time"}, [&](sqlite::Row&& row) {
    // `any_row` is set before the rating filter, so a log holding only other ratings still counts
    // as history and suppresses seeds.
    any_row = true;
    const std::int64_t rating = row[2].as_i64();
    if (rating < 1 || rating > 4) return;
    reviews.push_back({row[0].as_i64(), row[1].as_i64(), rating,
                       std::clamp<std::int64_t>(row[3].as_i64(), 0, max_review_duration_ms)});
  });
  return {std::move(reviews), any_row};
}

}  // namespace

// --- Package ---

void Package::Close::operator()(::zip* archive) const { zip_discard(archive); }

Expected<Package, Error> Package::open(int fd) {
  // The archive gets its own descriptor, so the caller's `fd` stays theirs; on failure the
  // duplicate is closed here.
  const int own = ::dup(fd);
  if (own < 0) return Unexpected{unreadable()};
  int error = 0;
  zip_t* archive = zip_fdopen(own, ZIP_RDONLY, &error);
  if (!archive) {
    ::close(own);
    return Unexpected{unreadable()};
  }
  return Package(archive);
}

std::optional<std::string> Package::collection_file() const {
  // Members are tried in the order collection_members declares them, and the first one present
  // wins.
  for (const std::string_view member : collection_members) {
    if (zip_name_locate(archive_.get(), std::string(member).c_str(), 0) >= 0) return std::string(member);
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Package::entry(std::string_view name, std::uint64_t max) const {
  const zip_int64_t index = zip_name_locate(archive_.get(), std::string(name).c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) return std::nullopt;
  // A declared size above `max` is refused before reading; copy_capped enforces `max` again when
  // the size is missing or understated.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > max) return std::nullopt;
  const ZipFile file(zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  auto copied = copy_capped(zip_reader(file.get()), memory_writer(bytes), max);
  if (!copied) return std::nullopt;
  return bytes;
}

std::pair<std::map<std::string, std::string>, bool> Package::media() const {
  const auto bytes = entry("media", media_member_cap);
  // A missing member gives an empty map that is not flagged. Bytes that fail to parse are flagged
  // unreadable unless the member is empty.
  if (!bytes) return {{}, false};
  if (auto map = parse_media_map(*bytes)) return {std::move(*map), false};
  return {{}, !bytes->empty()};
}

Expected<std::string, Error> Package::extract_collection(int out) const {
  return extract_collection_capped(out, collection_cap);
}

Expected<std::string, Error> Package::extract_collection_capped(int out, std::uint64_t cap) const {
  const auto member = collection_file();
  if (!member) return Unexpected{no_collection()};
  const zip_int64_t index = zip_name_locate(archive_.get(), member->c_str(), 0);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (index < 0 || zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
    return Unexpected{unreadable()};
  }
  const ZipFile file(zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
  if (!file) return Unexpected{unreadable()};
  // A name ending in 'b' is decoded as Zstandard, and `cap` applies to the decoded output. The
  // declared size is checked only for plain copies, where it equals the output size.
  if (member->ends_with('b')) {
    auto inflated = inflate_zstd(zip_reader(file.get()), file_writer(out), cap);
    if (!inflated) return Unexpected{inflated.error()};
    return *member;
  }
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > cap) return Unexpected{too_large()};
  auto copied = copy_capped(zip_reader(file.get()), file_writer(out), cap);
  if (!copied) return Unexpected{copied.error()};
  return *member;
}

// --- streams ---

Expected<std::uint64_t, Error> copy_capped(const Reader& read, const Writer& write, std::uint64_t cap) {
  Chunk chunk;
  std::uint64_t total = 0;
  while (true) {
    const std::int64_t got = read(chunk.all());
    if (got < 0) return Unexpected{unreadable()};
    if (got == 0) return total;
    // The total counts bytes read before they are written, so the chunk that passes `cap` is
    // refused unwritten.
    total += static_cast<std::uint64_t>(got);
    if (total > cap) return Unexpected{too_large()};
    if (auto failure = write(chunk.all().first(static_cast<std::size_t>(got)))) {
      return Unexpected{std::move(*failure)};
    }
  }
}

Expected<std::uint64_t, Error> inflate_zstd(const Reader& read, const Writer& write, std::uint64_t cap) {
  const std::unique_ptr<ZSTD_DCtx, DCtxFree> context(ZSTD_createDCtx());
  if (!context) return Unexpected{unreadable()};
  Buffered input(read);
  std::uint64_t total = 0;
  while (true) {
    // Each round peeks one byte: an empty buffer after a fill means the input ends cleanly between
    // frames, so empty input gives 0.
    if (!input.fill(1)) return Unexpected{unreadable()};
    if (input.available() == 0) return total;
    // Each frame gets what remains of the cap. A frame fails once its output passes that share, so
    // `total` never exceeds `cap` and the subtraction cannot wrap.
    auto frame = inflate_frame(input, context.get(), write, cap - total);
    if (!frame) return frame;
    total += *frame;
  }
}

// --- reading ---

std::optional<MediaMap> parse_media_map(std::span<const std::uint8_t> bytes) {
  // Plain JSON is tried first, then Zstandard-decoded JSON, then a protobuf message. Empty bytes
  // reach the protobuf step and give an empty map, since a message with no fields is valid.
  if (const auto value = parse_json(bytes)) return media_map_from_json(*value);
  std::vector<std::uint8_t> inflated;
  if (!inflate_zstd(memory_reader(bytes), memory_writer(inflated), media_inflated_cap)) return std::nullopt;
  if (const auto value = parse_json(std::span<const std::uint8_t>(inflated))) {
    if (auto map = media_map_from_json(*value)) return map;
  }
  // Current packages carry the map as a MediaEntries protobuf message.
  return media_map_from_protobuf(inflated);
}

Expected<Collection, Error> read_collection(int fd) {
  // The database takes its own duplicate, so the caller's `fd` stays open and unaffected.
  const int own = ::dup(fd);
  if (own < 0) return Unexpected{Error{os_error_text(errno)}};
  auto database = sqlite::Database::open(own);
  if (!database) return Unexpected{damaged_collection()};
  auto tables = database->tables();
  if (!tables) return Unexpected{damaged_collection()};
  // A database without a col table is refused before any records are read.
  if (!find_table(*tables, "col")) return Unexpected{no_col_table()};

  Collection collection;
  CollectionTables collection_tables(*database, *tables);
  try {
    std::string decks_json, models_json;
    bool first = true;
    collection_tables.each("col", {"crt", "ver", "decks", "models"}, [&](sqlite::Row&& row) {
      // Only the first col row counts; with no col row the JSON strings stay empty and decks and
      // note types come from their tables.
      if (!std::exchange(first, false)) return;
      collection.created_s = row[0].as_i64();
      collection.version = row[1].as_i64();
      decks_json = row[2].as_text();
      models_json = row[3].as_text();
    });
    // The col row must be read first, because decks and note types prefer its JSON over the
    // tables.
    collection.decks = decks_of(decks_json, collection_tables);
    collection.note_types = note_types_of(models_json, collection_tables);
    collection.notes = notes_of(collection_tables);
    collection.cards = cards_of(collection_tables);
    std::tie(collection.reviews, collection.history) = reviews_of(collection_tables);
  } catch (const sqlite::Error&) {
    return Unexpected{damaged_collection()};
  }
  return collection;
}

Expected<Collection, Error> read_package(int input, int scratch, std::uint64_t cap) {
  auto package = Package::open(input);
  if (!package) return Unexpected{package.error()};
  auto member = package->extract_collection_capped(scratch, cap);
  if (!member) return Unexpected{member.error()};
  // Extraction leaves the scratch offset at its end, so it is rewound before the database is read.
  if (::lseek(scratch, 0, SEEK_SET) < 0) return Unexpected{Error{os_error_text(errno)}};
  auto collection = read_collection(scratch);
  if (!collection) return collection;
  collection->member = std::move(*member);
  // The media map is read only after the collection has been read, so a damaged collection fails
  // first.
  std::tie(collection->media, collection->media_unreadable) = package->media();
  return collection;
}

std::vector<SeedSource> Collection::seeds() const {
  std::vector<SeedSource> seeds;
  // Any review log row means the collection has history, and no seeds are given.
  if (history) return seeds;
  for (const Card& card : cards) {
    if (card.kind != 2 || card.reps < 1 || card.interval_days <= 0) continue;
    // Wrapping arithmetic: a hostile card gives a strange date, never undefined behaviour.
    const std::uint64_t days = static_cast<std::uint64_t>(card.due) - static_cast<std::uint64_t>(card.interval_days);
    // For example, created_s 1,000,000, due 100 and interval 10 give days 90 and ms 1,000,000,000
    // + 7,776,000,000 = 8,776,000,000.
    const std::uint64_t ms = static_cast<std::uint64_t>(created_s) * 1000u + days * 86'400'000u;
    seeds.push_back({card.id, card.ease, card.interval_days, static_cast<std::int64_t>(ms), card.reps,
                     card.lapses});
  }
  return seeds;
}

Uuid note_uuid(std::string_view guid, std::optional<std::string_view> user) {
  // With a user, the name is user, "|", guid, so one guid imported by two users gives two ids;
  // without one it is the guid alone.
  const std::string name = user ? std::string(*user) + "|" + std::string(guid) : std::string(guid);
  return Uuid::name_based_v5(note_namespace(), name);
}

Uuid card_uuid(const Uuid& note, std::int64_t ord) {
  // A card id is derived from its note's id text, "|" and the ordinal, so re-importing the same
  // note and ordinal gives the same card id.
  return Uuid::name_based_v5(card_namespace(), note.to_string() + "|" + std::to_string(ord));
}

}  // namespace tessalo::core::anki
