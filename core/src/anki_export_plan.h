// What an Anki export carries before any row is written: which decks go into the package, with
// their full names and Anki ids, and under which file names the media files travel. The plans are
// values owned by the package writer of one export; not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "expected.h"
#include "export_source.h"

namespace tessalo::core {

struct AnkiDeck {
  std::string name;  // the path of deck names joined by "::"
  std::int64_t id = 0;

  friend bool operator==(const AnkiDeck&, const AnkiDeck&) = default;
};

// The decks of one export: the deck asked for with its descendants (or every deck), plus the
// ancestors needed to name them.
class DeckPlan {
 public:
  // `deck_id` absent means the whole collection.
  DeckPlan(const Source& source, const std::optional<std::string>& deck_id);

  // (source deck id, Anki deck) in plan order: each selected deck followed by its missing ancestors.
  const std::vector<std::pair<std::string, AnkiDeck>>& decks() const { return decks_; }
  // The selected source deck ids in walk order; ancestors planned only for naming are not here.
  const std::vector<std::string>& selected() const { return selected_; }
  bool is_selected(std::string_view source_deck_id) const;
  const AnkiDeck* find(std::string_view source_deck_id) const;

 private:
  std::vector<std::pair<std::string, AnkiDeck>> decks_;
  std::vector<std::string> selected_;
  std::unordered_set<std::string> selected_set_;
};

// Where a deck id would land before collisions move it: from the SHA-1 of the source id.
std::int64_t anki_deck_id_candidate(std::string_view source_deck_id);

// A readable byte stream of one media file. read() returns the number of bytes read, 0 at the end.
class MediaStream {
 public:
  virtual ~MediaStream() = default;
  virtual Expected<std::size_t, std::string> read(std::span<std::uint8_t> into) = 0;
};

// The application's media store as the engine sees it: the content of a media id, or nothing when
// the file is not available. The engine never learns where the files lie.
class MediaSource {
 public:
  virtual ~MediaSource() = default;
  virtual std::unique_ptr<MediaStream> open(std::string_view media_id) = 0;
};

// The media type of a file from its first bytes ("image/png", "image/jpeg", "image/gif",
// "image/webp"), or empty text when unknown or unavailable.
std::string sniff_content_type(MediaSource& media, std::string_view media_id);

// The file extension of a media type (".png" for anything unknown).
std::string_view extension_for(std::string_view content_type);

// A media file name reduced to a single plain name: no "/" or "\", no "..", no leading dot and no
// control characters. Empty when nothing is left.
std::string safe_media_name(std::string_view name);

// The media list of one export: the file name each referenced media id travels under.
class MediaFiles {
 public:
  explicit MediaFiles(const Source& source);

  // The file name of `media_id` in the package, adding it to the list on first use; nothing when
  // the id names no media record. `own_name` is a name the note brings with it, if any.
  std::optional<std::string> file_name(std::string_view media_id, std::optional<std::string_view> own_name,
                                       MediaSource& media);

  // (file name, media id) in the order notes first referred to them; each file name once.
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  std::string_view content_type(const std::string& media_id, MediaSource& media);

  // Media id -> its content type; an absent type is sniffed on first use and kept.
  std::unordered_map<std::string, std::optional<std::string>> types_;
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace tessalo::core
