// Reading Anki packages (".apkg", ".colpkg"): a ZIP archive holding one SQLite collection, plain
// or Zstandard-compressed, and a media map. The collection is expanded into a scratch file that
// the caller owns, never into memory, and every size is capped. The package is untrusted input:
// every failure is an Error whose message is a sentence for a person.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expected.h"
#include "uuid.h"

struct zip;

namespace tessalo::core::anki {

struct Error {
  std::string message;
};

inline constexpr std::uint64_t collection_cap = 1'073'741'824;
inline constexpr std::size_t copy_chunk = 1'048'576;
inline constexpr std::uint64_t media_member_cap = 5'242'880;
inline constexpr std::uint64_t media_inflated_cap = 41'943'040;
inline constexpr std::int64_t max_review_duration_ms = 600'000;

// The collection members in order of preference.
inline constexpr std::string_view collection_members[] = {"collection.anki21b", "collection.anki21",
                                                          "collection.anki2"};

struct Deck {
  std::string name;  // a nested deck's path joined with "::"
  std::int64_t id = 0;
};

struct NoteType {
  std::vector<std::string> field_names;  // in field order
  std::int64_t id = 0;
};

struct Note {
  std::string guid;
  std::string tags;  // trimmed
  std::vector<std::string> fields;
  std::int64_t id = 0;
  std::int64_t note_type_id = 0;
};

struct Card {
  std::int64_t id = 0;
  std::int64_t note_id = 0;
  std::int64_t deck_id = 0;
  std::int64_t ord = 0;
  std::int64_t kind = 0;  // the Anki card type; 2 marks a review card
  std::int64_t queue = 0;
  std::int64_t due = 0;
  std::int64_t interval_days = 0;
  double ease = 0;
  std::int64_t reps = 0;
  std::int64_t lapses = 0;
};

struct Review {
  std::int64_t at_ms = 0;
  std::int64_t card_id = 0;
  std::int64_t rating = 0;  // 1 to 4
  std::int64_t duration_ms = 0;
};

// The scheduling memory of a reviewed card whose package carries no review history.
struct SeedSource {
  std::int64_t card_id = 0;
  double ease_factor = 0;
  std::int64_t interval_days = 0;
  std::int64_t last_reviewed_ms = 0;
  std::int64_t reps = 0;
  std::int64_t lapses = 0;
};

// The package as read; immutable once read_package returns it.
struct Collection {
  std::string member;
  std::vector<Deck> decks;
  std::vector<NoteType> note_types;
  std::vector<Note> notes;
  std::vector<Card> cards;
  std::vector<Review> reviews;
  std::map<std::string, std::string> media;  // file name -> archive member name
  bool media_unreadable = false;
  std::int64_t version = 0;
  std::int64_t created_s = 0;
  bool history = false;

  std::vector<SeedSource> seeds() const;
};

// A source of bytes: fills the span and returns how many bytes it gave, 0 at the end, -1 on a
// read error.
using Reader = std::function<std::int64_t(std::span<std::uint8_t>)>;
// A sink of bytes: takes them all or returns the error.
using Writer = std::function<std::optional<Error>(std::span<const std::uint8_t>)>;

// An opened ZIP archive; members are looked up by exact name.
class Package {
 public:
  // Reads the archive's central directory from `fd`, which stays the caller's.
  static Expected<Package, Error> open(int fd);

  std::optional<std::string> collection_file() const;
  // The bytes of member `name` when it exists, states at most `max` bytes and reads whole
  // without error within `max`.
  std::optional<std::vector<std::uint8_t>> entry(std::string_view name, std::uint64_t max) const;
  // The media map and whether a media member was there but could not be read.
  std::pair<std::map<std::string, std::string>, bool> media() const;
  // Writes the collection database into the file `out`; returns the member name used.
  Expected<std::string, Error> extract_collection(int out) const;
  Expected<std::string, Error> extract_collection_capped(int out, std::uint64_t cap) const;

 private:
  struct Close {
    void operator()(::zip* archive) const;
  };
  explicit Package(::zip* archive) : archive_(archive) {}
  std::unique_ptr<::zip, Close> archive_;
};

// Copies `read` into `write` in 1 MiB chunks; fails when more than `cap` bytes arrive.
Expected<std::uint64_t, Error> copy_capped(const Reader& read, const Writer& write, std::uint64_t cap);
// Decodes one or more consecutive Zstandard frames from `read` into `write`, `cap` bytes at most.
Expected<std::uint64_t, Error> inflate_zstd(const Reader& read, const Writer& write, std::uint64_t cap);

// The whole job: opens the archive in `input`, expands its collection into `scratch` (both file
// descriptors stay the caller's) and reads it. `cap` bounds the expanded collection.
Expected<Collection, Error> read_package(int input, int scratch, std::uint64_t cap = collection_cap);
// Reads an expanded collection database; member and media stay empty.
Expected<Collection, Error> read_collection(int fd);
// The media map of a "media" member: JSON, Zstandard-compressed JSON, or Zstandard-compressed
// MediaEntries protobuf. None when none of these reads.
std::optional<std::map<std::string, std::string>> parse_media_map(std::span<const std::uint8_t> bytes);

// The id a note of this system gets from an Anki note guid (and the importing user, if any).
Uuid note_uuid(std::string_view guid, std::optional<std::string_view> user);
// The id of the card with ordinal `ord` of the note `note`.
Uuid card_uuid(const Uuid& note, std::int64_t ord);

}  // namespace tessalo::core::anki
