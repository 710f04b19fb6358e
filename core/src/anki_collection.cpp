/*
 * Builds the content of an Anki collection database in the schema-11 layout and hands it to
 * sqlite_writer as table and index definitions. The content is the single col row with its JSON
 * configuration, note types, decks and deck options, plus the notes, cards, revlog and graves
 * tables. NoteTypes collects distinct note types and gives each a stable id derived from a SHA-1
 * of its identity. tables() reads that list and adds a basic Front/Back type when it is empty, so
 * every other type must be added before tables() is called. creation_time derives the collection's
 * crt from the earliest time in the source.
 */
#include "anki_collection.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "digest.h"
#include "numeric.h"

namespace tessalo::core::anki_collection {
namespace {

using nlohmann::json;
using sqlite_writer::Value;

// Note type ids are this base plus a hash remainder. The hash below keeps nine hex digits, so it
// is at most 68,719,476,735, which is below the span; candidates therefore fall between
// 1,450,000,000,000 and 1,518,719,476,735.
constexpr std::int64_t note_type_id_base = 1'450'000'000'000;
constexpr std::int64_t note_type_id_span = 900'000'000'000;
// Id 1 is used four ways: it is the Default deck written by decks_json, the deck the configuration
// selects, the deck every note type points at, and the id of the single deck options group.
constexpr std::int64_t default_deck_id = 1;
// Written as col.ver.
constexpr std::int64_t schema_version = 11;
constexpr std::int64_t seconds_per_day = 86'400;
// crt lies at 04:00 of the day before: a day back, then four hours on.
constexpr std::int64_t crt_before_midnight_s = 72'000;

// Separates the question, repeated through {{FrontSide}}, from the rest of the answer side.
constexpr std::string_view answer_rule = "<hr id=answer>";

// Every note type gets this style; cloze types get cloze_style appended after it.
constexpr std::string_view card_style =
    ".card {\n"
    "  font-family: arial;\n"
    "  font-size: 20px;\n"
    "  text-align: center;\n"
    "  color: black;\n"
    "  background-color: white;\n"
    "}\n";

constexpr std::string_view cloze_style =
    ".cloze {\n"
    "  font-weight: bold;\n"
    "  color: blue;\n"
    "}\n"
    ".nightMode .cloze {\n"
    "  color: lightblue;\n"
    "}\n";

constexpr std::string_view latex_preamble =
    "\\documentclass[12pt]{article}\n"
    "\\special{papersize=3in,5in}\n"
    "\\usepackage[utf8]{inputenc}\n"
    "\\usepackage{amssymb,amsmath}\n"
    "\\pagestyle{empty}\n"
    "\\setlength{\\parindent}{0in}\n"
    "\\begin{document}\n";

constexpr std::string_view col_sql =
    "CREATE TABLE col (id integer primary key, crt integer not null, mod integer not null,\n"
    "  scm integer not null, ver integer not null, dty integer not null, usn integer not null,\n"
    "  ls integer not null, conf text not null, models text not null, decks text not null,\n"
    "  dconf text not null, tags text not null)";

// Column positions in these statements, counted from 0, are the positions indexes() refers to.
constexpr std::string_view notes_sql =
    "CREATE TABLE notes (id integer primary key, guid text not null, mid integer not null,\n"
    "  mod integer not null, usn integer not null, tags text not null, flds text not null,\n"
    "  sfld integer not null, csum integer not null, flags integer not null, data text not null)";

constexpr std::string_view cards_sql =
    "CREATE TABLE cards (id integer primary key, nid integer not null, did integer not null,\n"
    "  ord integer not null, mod integer not null, usn integer not null, type integer not null,\n"
    "  queue integer not null, due integer not null, ivl integer not null, factor integer not null,\n"
    "  reps integer not null, lapses integer not null, left integer not null, odue integer not null,\n"
    "  odid integer not null, flags integer not null, data text not null)";

constexpr std::string_view revlog_sql =
    "CREATE TABLE revlog (id integer primary key, cid integer not null, usn integer not null,\n"
    "  ease integer not null, ivl integer not null, lastIvl integer not null,\n"
    "  factor integer not null, time integer not null, type integer not null)";

constexpr std::string_view graves_sql =
    "CREATE TABLE graves (usn integer not null, oid integer not null, type integer not null)";

// Text from the source may hold ill-formed UTF-8; it is written with U+FFFD in its place rather
// than failing the export.
std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string reference(std::string_view field) { return "{{" + std::string(field) + "}}"; }

// The references of every field but the first, one a line.
std::string other_fields(const std::vector<std::string>& fields) {
  // With fields {"Front","Back","Extra"} this gives "{{Back}}<br>\n{{Extra}}"; with one field or
  // none it is empty.
  std::string rest;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (i > 1) rest += "<br>\n";
    rest += reference(fields[i]);
  }
  return rest;
}

std::string_view first_field(const std::vector<std::string>& fields) {
  // An empty field list gives an empty name, so its reference becomes "{{}}".
  return fields.empty() ? std::string_view() : std::string_view(fields.front());
}

std::string answer_side(std::string_view below_rule) {
  std::string text = "{{FrontSide}}\n\n" + std::string(answer_rule) + "\n\n" + std::string(below_rule);
  // Trims trailing whitespace, so with no other fields the answer ends right after the rule. The
  // search never fails because the text always holds "{{FrontSide}}".
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  return text;
}

json template_object(std::string name, std::int64_t ord, std::string question, std::string answer) {
  return json{{"afmt", std::move(answer)},
              {"bafmt", ""},
              {"bfont", ""},
              {"bqfmt", ""},
              {"bsize", 0},
              {"did", nullptr},
              {"name", std::move(name)},
              {"ord", ord},
              {"qfmt", std::move(question)}};
}

// The templates and the "req" list of a note type.
std::pair<json, json> templates_of(const NoteType& type) {
  json templates = json::array();
  json required = json::array();
  if (type.is_cloze) {
    std::vector<std::string> fields = type.fields;
    // Moves the cloze field to the front and keeps the others in order, so fields {A,B,C} with
    // cloze_field 2 become {C,A,B}. An index of 0 or one out of range leaves the list as is.
    if (type.cloze_field != 0 && type.cloze_field < fields.size()) {
      std::rotate(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(type.cloze_field),
                  fields.begin() + static_cast<std::ptrdiff_t>(type.cloze_field) + 1);
    }
    const std::string question = "{{cloze:" + std::string(first_field(fields)) + "}}";
    const std::string rest = other_fields(fields);
    // The answer is the cloze question followed by the other fields; with a single field both
    // sides are the same text.
    templates.push_back(template_object("Cloze", 0, question, rest.empty() ? question : question + "<br>\n" + rest));
    // The req entry names template 0 and field 0 as the field it needs.
    required.push_back(json::array({0, "any", json::array({0})}));
    return {templates, required};
  }
  // There is at least one template, even when templates is 0 or negative.
  const std::int64_t count = std::max<std::int64_t>(1, type.templates);
  const std::string first = reference(first_field(type.fields));
  for (std::int64_t ord = 0; ord < count; ++ord) {
    if (ord == 0) {
      templates.push_back(template_object("Card 1", 0, first, answer_side(other_fields(type.fields))));
      required.push_back(json::array({0, "any", json::array({0})}));
      continue;
    }
    // Later templates ask the second field and answer with the first. With fewer than two fields
    // they fall back to the first field, and their req entry names whichever field is asked.
    const std::string question = type.fields.size() >= 2 ? reference(type.fields[1]) : first;
    templates.push_back(template_object("Card " + std::to_string(ord + 1), ord, question, answer_side(first)));
    required.push_back(json::array({ord, "any", json::array({type.fields.size() >= 2 ? 1 : 0})}));
  }
  return {templates, required};
}

// Builds the object stored under the type's id in col.models. It holds fields numbered from 0, the
// templates and req from templates_of, the default deck 1, and type 1 for cloze or 0 otherwise.
json note_type_object(const NoteType& type) {
  json fields = json::array();
  for (std::size_t ord = 0; ord < type.fields.size(); ++ord) {
    fields.push_back({{"font", "Arial"},
                      {"media", json::array()},
                      {"name", type.fields[ord]},
                      {"ord", ord},
                      {"rtl", false},
                      {"size", 20},
                      {"sticky", false}});
  }
  auto [templates, required] = templates_of(type);
  return json{{"css", type.is_cloze ? std::string(card_style) + std::string(cloze_style) : std::string(card_style)},
              {"did", default_deck_id},
              {"flds", std::move(fields)},
              {"id", type.id},
              {"latexPost", "\\end{document}"},
              {"latexPre", latex_preamble},
              {"latexsvg", false},
              {"mod", 0},
              {"name", type.name},
              {"req", std::move(required)},
              {"sortf", 0},
              {"tags", json::array()},
              {"tmpls", std::move(templates)},
              {"type", type.is_cloze ? 1 : 0},
              {"usn", -1},
              {"vers", json::array()}};
}

// Builds a deck entry for col.decks. conf 1 ties it to the single options group from
// deck_options_json, and every day counter starts at [0, 0].
json deck_object(std::int64_t id, const std::string& name, std::int64_t mod) {
  const json today = json::array({0, 0});
  return json{{"browserCollapsed", false},
              {"collapsed", false},
              {"conf", 1},
              {"desc", ""},
              {"dyn", 0},
              {"extendNew", 0},
              {"extendRev", 0},
              {"id", id},
              {"lrnToday", today},
              {"mod", mod},
              {"name", name},
              {"newToday", today},
              {"revToday", today},
              {"timeToday", today},
              {"usn", -1}};
}

void sort_by_rowid(std::vector<sqlite_writer::Row>& rows) {
  // The sort is stable, so rows sharing a rowid keep their given order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.rowid < b.rowid; });
}

// For example this yields "CREATE INDEX ix_cards_sched on cards (did, queue, due)".
std::string index_sql(std::string_view name, std::string_view table, std::string_view columns) {
  return "CREATE INDEX " + std::string(name) + " on " + std::string(table) + " (" + std::string(columns) + ")";
}

}  // namespace

std::int64_t note_type_id_candidate(std::string_view name, const std::vector<std::string>& fields, bool is_cloze,
                                    std::size_t cloze_field) {
  // The identity is the compact JSON of name, fields, cloze flag and cloze field, such as
  // ["Basic",["Front","Back"],false,0].
  const std::string identity = compact(json::array({std::string(name), fields, is_cloze, cloze_field}));
  std::string hashed;
  for (char c : identity) {
    switch (c) {
      case '<':
        hashed += "\\u003c";
        break;
      case '>':
        hashed += "\\u003e";
        break;
      case '&':
        hashed += "\\u0026";
        break;
      default:
        hashed += c;
    }
  }
  // Nine hex digits of the lowercase SHA-1 give at most 36 bits, which always fits the int64 that
  // stoll returns.
  const std::int64_t h = std::stoll(hex_lower(sha1(hashed)).substr(0, 9), nullptr, 16);
  return h % note_type_id_span + note_type_id_base;
}

bool NoteTypes::id_taken(std::int64_t id) const {
  return std::any_of(types_.begin(), types_.end(), [&](const NoteType& type) { return type.id == id; });
}

std::size_t NoteTypes::add(std::string_view name, const std::vector<std::string>& fields, bool is_cloze,
                           std::size_t cloze_field, std::optional<std::int64_t> fixed_id) {
  // A type equal in name, fields, cloze flag and cloze field is reused by its index, and fixed_id
  // is then ignored.
  for (std::size_t i = 0; i < types_.size(); ++i) {
    const NoteType& type = types_[i];
    if (type.name == name && type.fields == fields && type.is_cloze == is_cloze && type.cloze_field == cloze_field) {
      return i;
    }
  }
  std::int64_t id = 0;
  // A requested id is kept only when it is free. Otherwise the hash candidate is raised one at a
  // time until it reaches the first free id.
  if (fixed_id && !id_taken(*fixed_id)) {
    id = *fixed_id;
  } else {
    id = note_type_id_candidate(name, fields, is_cloze, cloze_field);
    while (id_taken(id)) ++id;  // candidates lie far below the largest id
  }
  types_.push_back(NoteType{std::string(name), fields, id, cloze_field, 1, is_cloze});
  return types_.size() - 1;
}

// crt lies at 04:00 local time of the day before the earliest of now, any review and any card
// creation. With offset 0 and an earliest time of 90,000,000 ms, that is 90,000 s, whose local
// midnight is 86,400; minus 72,000 gives 14,400, which is 04:00 of day 0.
std::int64_t creation_time(const Source& source) {
  std::int64_t earliest = source.now_ms;
  for (const SourceReview& review : source.reviews) earliest = std::min(earliest, review.at_ms);
  for (const SourceCard& card : source.cards) earliest = std::min(earliest, card.created_ms);
  const std::int64_t offset = source.utc_offset_seconds;
  // Shifts to local seconds so the floor lands on local midnight, then the result is shifted back
  // to UTC.
  const std::int64_t local_s = saturating_add(floor_div(earliest, 1000), offset);
  const std::int64_t local_midnight = saturating_mul(floor_div(local_s, seconds_per_day), seconds_per_day);
  return saturating_sub(saturating_sub(local_midnight, offset), crt_before_midnight_s);
}

// curModel is written as a string id; activeDecks and curDeck select the Default deck.
std::string configuration_json(std::int64_t current_note_type_id) {
  return compact(json{{"activeDecks", json::array({1})},
                      {"addToCur", true},
                      {"collapseTime", 1200},
                      {"curDeck", 1},
                      {"curModel", std::to_string(current_note_type_id)},
                      {"dueCounts", true},
                      {"estTimes", true},
                      {"newBury", true},
                      {"newSpread", 0},
                      {"nextPos", 1},
                      {"schedVer", 2},
                      {"sortBackwards", false},
                      {"sortType", "noteFld"},
                      {"timeLim", 0}});
}

std::string note_types_json(const std::vector<NoteType>& types) {
  json document = json::object();
  // Types are keyed by their decimal id; add never gives two types the same id.
  for (const NoteType& type : types) document[std::to_string(type.id)] = note_type_object(type);
  return compact(document);
}

std::string decks_json(const std::vector<std::pair<std::string, AnkiDeck>>& decks, std::int64_t now_ms) {
  json document = json::object();
  // The Default deck is always present with mod 0. Planned decks get the current time in seconds
  // as mod, and a planned deck with id 1 would replace the Default entry.
  document[std::to_string(default_deck_id)] = deck_object(default_deck_id, "Default", 0);
  const std::int64_t mod = floor_div(now_ms, 1000);
  for (const auto& [source_id, deck] : decks) document[std::to_string(deck.id)] = deck_object(deck.id, deck.name, mod);
  return compact(document);
}

std::string deck_options_json() {
  const json options{
      {"autoplay", true},
      {"dyn", false},
      {"id", 1},
      {"lapse", {{"delays", json::array({10})}, {"leechAction", 0}, {"leechFails", 8}, {"minInt", 1}, {"mult", 0}}},
      {"maxTaken", 60},
      {"mod", 0},
      {"name", "Default"},
      {"new",
       {{"bury", true},
        {"delays", json::array({1, 10})},
        {"initialFactor", 2500},
        {"ints", json::array({1, 4, 0})},
        {"order", 1},
        {"perDay", 20},
        {"separate", true}}},
      {"replayq", true},
      {"rev",
       {{"bury", true},
        {"ease4", 1.3},
        {"fuzz", 0.05},
        {"hardFactor", 1.2},
        {"ivlFct", 1},
        {"maxIvl", 36500},
        {"perDay", 200}}},
      {"timer", 0},
      {"usn", 0}};
  // This is the single options group, keyed "1", that every deck's conf refers to.
  return compact(json{{"1", options}});
}

std::vector<sqlite_writer::Table> tables(const Source& source, const DeckPlan& decks, NoteTypes& types,
                                         std::int64_t created_s, Rows rows) {
  // The first type in the list becomes curModel, so a basic Front/Back type is added when the list
  // is empty.
  if (types.list().empty()) types.add(basic_type, {"Front", "Back"}, false, 0, std::nullopt);
  // The values follow col_sql: id 1; crt; mod and scm from now; ver; dty, usn and ls as 0; then
  // the four JSON documents and empty tags.
  std::vector<Value> col{Value(std::int64_t{1}),
                         Value(created_s),
                         Value(source.now_ms),
                         Value(source.now_ms),
                         Value(schema_version),
                         Value(std::int64_t{0}),
                         Value(std::int64_t{0}),
                         Value(std::int64_t{0}),
                         Value(configuration_json(types.list().front().id)),
                         Value(note_types_json(types.list())),
                         Value(decks_json(decks.decks(), source.now_ms)),
                         Value(deck_options_json()),
                         Value(std::string("{}"))};
  // Rows are sorted by rowid before they are handed over.
  sort_by_rowid(rows.notes);
  sort_by_rowid(rows.cards);
  sort_by_rowid(rows.revlog);
  std::vector<sqlite_writer::Table> result;
  result.push_back({0, "col", std::string(col_sql), {{1, std::move(col)}}});
  result.push_back({0, "notes", std::string(notes_sql), std::move(rows.notes)});
  result.push_back({0, "cards", std::string(cards_sql), std::move(rows.cards)});
  result.push_back({0, "revlog", std::string(revlog_sql), std::move(rows.revlog)});
  result.push_back({std::nullopt, "graves", std::string(graves_sql), {}});
  return result;
}

// Each position is the 0-based index of the named column in that table's CREATE statement; for
// example, did, queue and due are columns 2, 7 and 8 of cards.
std::vector<sqlite_writer::Index> indexes() {
  struct Definition {
    std::string_view name, table, columns;
    std::vector<std::size_t> positions;
  };
  const Definition definitions[] = {
      {"ix_notes_usn", "notes", "usn", {4}},
      {"ix_cards_usn", "cards", "usn", {5}},
      {"ix_revlog_usn", "revlog", "usn", {2}},
      {"ix_cards_nid", "cards", "nid", {1}},
      {"ix_cards_sched", "cards", "did, queue, due", {2, 7, 8}},
      {"ix_revlog_cid", "revlog", "cid", {1}},
      {"ix_notes_csum", "notes", "csum", {8}},
  };
  std::vector<sqlite_writer::Index> result;
  for (const Definition& index : definitions) {
    result.push_back({std::string(index.name), std::string(index.table),
                      index_sql(index.name, index.table, index.columns), index.positions});
  }
  return result;
}

}  // namespace tessalo::core::anki_collection
