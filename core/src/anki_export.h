// Writes an Anki package (".apkg") of one deck with its descendants, or of the whole collection,
// from the export source: the collection database, the media files and the media map, packed in a
// ZIP archive. The caller provides both files and removes them on failure. Any thread may export;
// one export's files and media source belong to it alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "anki_export_plan.h"
#include "expected.h"
#include "export_source.h"

namespace tessalo::core {

// What an export wrote. `decks` counts the selected decks, not the ancestors added only to name
// them; `missing_media` counts media files the media source could not supply.
struct AnkiExportSummary {
  std::uint64_t decks = 0;
  std::uint64_t notes = 0;
  std::uint64_t cards = 0;
  std::uint64_t reviews = 0;
  std::uint64_t media = 0;
  std::uint64_t missing_media = 0;

  friend bool operator==(const AnkiExportSummary&, const AnkiExportSummary&) = default;
};

namespace anki_export {

// The failure of an export, as a complete sentence for the user.
struct Error {
  std::string message;
};

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The archive's member names.
inline constexpr std::string_view collection_member = "collection.anki2";
inline constexpr std::string_view media_map_member = "media";

// `deck_id` absent exports the whole collection. `database` (empty, open for reading and writing)
// receives the collection database; `archive` (empty, seekable, writable) the package. Both are
// closed before the call returns; on failure their contents are left for the caller to remove.
Expected<AnkiExportSummary, Error> export_package(const Source& source, const std::optional<std::string>& deck_id,
                                                  MediaSource& media, File database, File archive);

}  // namespace anki_export
}  // namespace tessalo::core
