// The collection handed to the engine for an Anki export, read from the export source document
// (one JSON text). Reading is strict: repeated or missing keys and numbers of the wrong kind are
// refused with one message. The records are plain values owned by the caller; any thread may read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expected.h"

namespace tessalo::core {

struct SourceDeck {
  std::string id;
  std::string name;
  std::optional<std::string> parent_id;

  friend bool operator==(const SourceDeck&, const SourceDeck&) = default;
};

struct SourceMedia {
  std::string id;
  std::optional<std::string> content_type;

  friend bool operator==(const SourceMedia&, const SourceMedia&) = default;
};

struct Shape {
  std::int64_t ord = 0;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;

  friend bool operator==(const Shape&, const Shape&) = default;
};

struct SourceNote {
  std::string id;
  std::string deck_id;
  std::string note_type;
  // (key, value) pairs in document order; a key may repeat.
  std::vector<std::pair<std::string, std::string>> fields;
  std::map<std::string, std::int64_t> field_versions;
  std::string tags;
  std::int64_t created_ms = 0;
  std::optional<std::int64_t> updated_ms;
  std::optional<std::string> media_id;
  std::vector<Shape> shapes;
  bool deleted = false;
  bool reversed = false;

  friend bool operator==(const SourceNote&, const SourceNote&) = default;
};

struct SourceCard {
  std::string id;
  std::string note_id;
  std::string deck_id;
  std::int64_t ordinal = 0;
  bool suspended = false;
  std::int64_t created_ms = 0;
  std::optional<std::int64_t> updated_ms;

  friend bool operator==(const SourceCard&, const SourceCard&) = default;
};

struct SourceReview {
  std::optional<std::string> id;
  std::string card_id;
  std::int64_t at_ms = 0;
  std::int64_t rating = 0;
  std::int64_t duration_ms = 0;

  friend bool operator==(const SourceReview&, const SourceReview&) = default;
};

struct SourceSeed {
  std::string card_id;
  double ease_factor = 0;
  std::int64_t interval_days = 0;
  std::int64_t last_reviewed_ms = 0;
  std::int64_t reps = 0;
  std::int64_t lapses = 0;

  friend bool operator==(const SourceSeed&, const SourceSeed&) = default;
};

struct Source {
  std::int64_t now_ms = 0;
  std::int64_t utc_offset_seconds = 0;
  std::vector<SourceDeck> decks;
  std::vector<SourceMedia> media;
  std::vector<SourceNote> notes;
  std::vector<SourceCard> cards;
  std::vector<SourceReview> reviews;
  std::vector<SourceSeed> seeds;

  // Reads the whole document (UTF-8). The failure is the complete user-facing sentence:
  // "The collection could not be read for export (<detail> at line L column C)."
  static Expected<Source, std::string> from_json(std::string_view text);

  friend bool operator==(const Source&, const Source&) = default;
};

}  // namespace tessalo::core
