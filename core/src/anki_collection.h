// The collection database of an exported Anki package (schema version 11): its five tables with
// their SQL text, its seven indexes, the single `col` row with its JSON documents, and the note
// types with their fields and card templates. Values owned by one export; not thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anki_export_plan.h"
#include "export_source.h"
#include "sqlite_writer.h"

namespace tessalo::core::anki_collection {

// The note types of the application's own notes.
inline constexpr std::string_view basic_type = "Basic (Tessalo)";
inline constexpr std::string_view reversed_type = "Basic and reversed card (Tessalo)";
inline constexpr std::string_view cloze_type = "Cloze (Tessalo)";

struct NoteType {
  std::string name;
  std::vector<std::string> fields;
  std::int64_t id = 0;
  std::size_t cloze_field = 0;  // the field that holds the cloze text; part of the identity
  std::int64_t templates = 1;   // card templates of a standard type, at least 1
  bool is_cloze = false;
};

// The note types of one collection, in the order they were first asked for.
class NoteTypes {
 public:
  // The position of the note type with this identity, registering it when new. A note type
  // keeps `fixed_id` when no other type has it yet.
  std::size_t add(std::string_view name, const std::vector<std::string>& fields, bool is_cloze, std::size_t cloze_field,
                  std::optional<std::int64_t> fixed_id);

  NoteType& at(std::size_t position) { return types_.at(position); }
  const std::vector<NoteType>& list() const { return types_; }

 private:
  bool id_taken(std::int64_t id) const;

  std::vector<NoteType> types_;
};

// Where a note type's id lands before collisions move it: from the SHA-1 of its identity.
std::int64_t note_type_id_candidate(std::string_view name, const std::vector<std::string>& fields, bool is_cloze,
                                    std::size_t cloze_field);

// The collection's creation time in seconds: 04:00 local time of the day before the earliest
// local day that the source's clock, reviews and cards mention.
std::int64_t creation_time(const Source& source);

// The `col` row's JSON documents, compact, keys in ascending order.
std::string configuration_json(std::int64_t current_note_type_id);
std::string note_types_json(const std::vector<NoteType>& types);
std::string decks_json(const std::vector<std::pair<std::string, AnkiDeck>>& decks, std::int64_t now_ms);
std::string deck_options_json();

// The rows that notes and cards make; each list in any order.
struct Rows {
  std::vector<sqlite_writer::Row> notes;
  std::vector<sqlite_writer::Row> cards;
  std::vector<sqlite_writer::Row> revlog;
};

// The five tables: col, notes, cards, revlog, graves. With no note type yet, the basic one is
// registered so that the collection has a current note type.
std::vector<sqlite_writer::Table> tables(const Source& source, const DeckPlan& decks, NoteTypes& types,
                                         std::int64_t created_s, Rows rows);

std::vector<sqlite_writer::Index> indexes();

}  // namespace tessalo::core::anki_collection
