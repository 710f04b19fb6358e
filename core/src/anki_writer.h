// The package writer of one Anki export: it plans the decks, turns the export source's notes,
// cards, reviews and seeds into the rows of the collection database, registers the note types
// they use and collects the media files the notes show. One writer per export; not thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "anki_collection.h"
#include "anki_export_plan.h"
#include "export_source.h"
#include "id_hash.h"
#include "sqlite_writer.h"

namespace tessalo::core::anki_export {

class Writer {
 public:
  // `source` must outlive the writer. `deck_id` absent means the whole collection.
  Writer(const Source& source, const std::optional<std::string>& deck_id);

  // Builds the note, card and review-log rows and fills the media list. Call once.
  void write_notes(MediaSource& media);

  // The collection's five tables; takes the rows out of the writer. Call once, after write_notes.
  std::vector<sqlite_writer::Table> tables();
  static std::vector<sqlite_writer::Index> indexes() { return anki_collection::indexes(); }

  const DeckPlan& decks() const { return decks_; }
  const MediaFiles& media_files() const { return media_files_; }
  std::int64_t created_s() const { return created_s_; }
  std::uint64_t notes_written() const { return notes_written_; }
  std::uint64_t cards_written() const { return cards_written_; }
  std::uint64_t reviews_written() const { return reviews_written_; }

 private:
  struct Built;
  struct Lookups;

  std::vector<Built> occlusion_notes(const SourceNote& note, const std::vector<const SourceCard*>& cards,
                                     MediaSource& media);
  Built anki_origin_note(const SourceNote& note, const std::vector<const SourceCard*>& cards,
                         const std::vector<std::int64_t>& intended, MediaSource& media);
  Built native_note(const SourceNote& note, const std::vector<const SourceCard*>& cards,
                    const std::vector<std::int64_t>& intended, MediaSource& media);
  void place_picture(const SourceNote& note, std::string& field, MediaSource& media, bool own_name);
  void emit_note(const SourceNote& note, const Built& built, const Lookups& lookups);
  void emit_card(const SourceNote& note, const SourceCard& card, std::int64_t ord, std::int64_t note_row,
                 const Lookups& lookups);
  std::int64_t deck_row_id(const SourceNote& note, const SourceCard& card) const;

  const Source& source_;
  bool whole_collection_;
  DeckPlan decks_;
  MediaFiles media_files_;
  std::unordered_map<std::string_view, std::int64_t> deck_row_ids_;  // source deck id -> Anki id
  anki_collection::NoteTypes note_types_;
  std::int64_t created_s_;
  anki_collection::Rows rows_;
  std::int64_t new_position_ = 0;
  std::uint64_t notes_written_ = 0;
  std::uint64_t cards_written_ = 0;
  std::uint64_t reviews_written_ = 0;

  // The row ids given out per table, so two rows never share one.
  class RowIds {
   public:
    // `candidate` if free, else the first free id above it.
    std::int64_t next(std::int64_t candidate);

   private:
    std::unordered_map<std::int64_t, std::int64_t, KeyedNumberHash> next_free_;
  };
  RowIds note_ids_;
  RowIds card_ids_;
  RowIds review_ids_;
};

// Card text and field helpers of the note rows, exposed for tests.
std::string picture_html(std::string_view file_name, const std::vector<Shape>& shapes, std::int64_t ordinal,
                         bool back_side);
std::string guid_for(const SourceNote& note);
bool pronunciation_field(std::string_view name);
// The note's field keys that are not the application's own, in pair order.
std::vector<std::string> anki_field_names(const SourceNote& note);
// The distinct cloze numbers of all the note's field values, ascending.
std::vector<std::int64_t> ordinals_for(const SourceNote& note);
std::int64_t sort_field_checksum(std::string_view sort_field);

}  // namespace tessalo::core::anki_export
