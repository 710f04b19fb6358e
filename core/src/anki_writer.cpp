/*
 * Writes the rows of an Anki collection from a Source: notes, cards and review log entries, plus
 * the decks and note types passed on to anki_collection::tables. write_notes picks the notes with
 * cards in the planned decks, orders them by creation, and builds each one as one or more Built
 * values. It uses one of three paths: image-occlusion notes, notes carrying their own Anki fields,
 * or native notes. emit_note then registers the note type and writes the note row, and emit_card
 * writes each card and its review history. Row ids come from RowIds, which start at a timestamp
 * and step to the next free id on collisions. Call write_notes before tables, which moves the
 * collected rows out.
 */
#include "anki_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_set>

#include "anki_html.h"
#include "cloze.h"
#include "digest.h"
#include "numeric.h"
#include "unicode.h"

namespace tessalo::core::anki_export {
namespace {

using sqlite_writer::Value;

// Day length for intervals and due days; no time zone or day-start offset is applied.
constexpr std::int64_t day_ms = 86'400'000;
// Upper bound, about ten years, on intervals derived from the gap between two reviews; seed
// intervals are not clamped.
constexpr std::int64_t longest_interval_days = 3650;
constexpr std::int64_t default_factor = 2500;
// Deck row for a card when neither its own deck nor its note's deck was planned.
constexpr std::int64_t default_deck_id = 1;
// Serves as the card type and, for unsuspended cards, as the queue; new cards get 0 in both.
constexpr std::int64_t review_type = 2;
constexpr std::int64_t suspended_queue = -1;
// Written as the update sequence number of every note, card and review row.
constexpr std::int64_t unsynced = -1;
// Anki's field separator. emit_note strips it from values so that one value cannot split into two
// fields.
constexpr char field_separator = '\x1f';

constexpr std::string_view occlusion_note_type = "image_occlusion";
constexpr std::string_view own_box_colour = "#111827";
constexpr std::string_view other_box_colour = "#6b7280";

// Keys the writer reads for itself instead of copying them as Anki fields; anki_field_names and
// anki_origin_note skip them.
constexpr std::string_view reserved_keys[] = {"front",      "back",      "text",       "extra",        "pronunciation",
                                              "image_side", "anki_guid", "anki_model", "anki_model_id"};

bool is_reserved(std::string_view key) {
  return std::find(std::begin(reserved_keys), std::end(reserved_keys), key) != std::end(reserved_keys);
}

// Returns the first field with this key; a later field with the same key is never seen.
std::optional<std::string_view> field(const SourceNote& note, std::string_view key) {
  for (const auto& [name, value] : note.fields) {
    if (name == key) return value;
  }
  return std::nullopt;
}

// A field holding only white space counts as absent.
bool present(const SourceNote& note, std::string_view key) {
  auto value = field(note, key);
  return value && !trim_white_space(*value).empty();
}

std::string trimmed(const SourceNote& note, std::string_view key) {
  auto value = field(note, key);
  return value ? std::string(trim_white_space(*value)) : std::string();
}

// The first of the two keys that is present, as field HTML; empty text when neither is.
std::string first_present_html(const SourceNote& note, std::string_view first, std::string_view second) {
  for (std::string_view key : {first, second}) {
    if (present(note, key)) return anki_html::html(*field(note, key));
  }
  return "";
}

bool holds_cloze(const SourceNote& note) {
  return std::any_of(note.fields.begin(), note.fields.end(),
                     [](const auto& pair) { return cloze::is_cloze(pair.second); });
}

// A cloze note in the loose sense: of the cloze kind, or with cloze deletions in some field.
bool cloze_like(const SourceNote& note) { return note.note_type == "cloze" || holds_cloze(note); }

// The result is always sorted and never empty, as contains's binary search needs. Occlusion notes
// give their distinct shape ords, cloze-like notes the ordinals their deletions name, and reversed
// notes {0, 1}. Anything else, including a note typed "cloze" without deletions, gives {0}.
std::vector<std::int64_t> intended_ordinals(const SourceNote& note) {
  std::vector<std::int64_t> ordinals;
  if (note.note_type == occlusion_note_type) {
    for (const Shape& shape : note.shapes) ordinals.push_back(shape.ord);
    std::sort(ordinals.begin(), ordinals.end());
    ordinals.erase(std::unique(ordinals.begin(), ordinals.end()), ordinals.end());
  } else if (cloze_like(note)) {
    ordinals = ordinals_for(note);
  } else if (note.reversed) {
    ordinals = {0, 1};
  }
  if (ordinals.empty()) ordinals = {0};
  return ordinals;
}

// Binary search, so ordinals must be sorted; intended_ordinals guarantees that.
bool contains(const std::vector<std::int64_t>& ordinals, std::int64_t ordinal) {
  return std::binary_search(ordinals.begin(), ordinals.end(), ordinal);
}

// Cloze cards count from 1, Anki's cloze ords from 0; a note whose cards already count from 0
// keeps its ordinals.
bool zero_based(const std::vector<std::int64_t>& intended, const std::vector<const SourceCard*>& cards) {
  // Example: deletions c1 and c2 give {1, 2}. If an active card has ordinal 0, the cards already
  // count from 0 and keep ords 0 and 1; otherwise ordinals 1 and 2 become ords 0 and 1. A
  // suspended card at 0 is not evidence.
  return !contains(intended, 0) && std::any_of(cards.begin(), cards.end(), [](const SourceCard* card) {
    return card->ordinal == 0 && !card->suspended;
  });
}

std::int64_t cloze_ord(const SourceCard& card, bool zero_based_ordinals) {
  // When shifting, an ordinal of 0 or below clamps to ord 0.
  return zero_based_ordinals ? card.ordinal : std::max<std::int64_t>(0, saturating_sub(card.ordinal, 1));
}

// A fraction of the picture as a percentage with at most three decimals, in its shortest form.
std::string percentage(double fraction) {
  // Worked example: 0.123456 gives 12.3456, rounded to 12.346 and written "12.346", and 0.5 gives
  // "50". NaN and infinities become "0".
  double value = std::round(fraction * 100 * 1000) / 1000;
  if (!std::isfinite(value) || value == 0) value = 0;  // also turns -0 into 0
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  // Fixed notation without a precision writes the shortest exact digits, so no exponent form
  // reaches the CSS. If writing fails the box gets 0.
  return error == std::errc() ? std::string(buffer, end) : "0";
}

// Parses only a leading integer after trimming: "123abc" gives 123. Empty text, a non-digit start
// or a value past int64 gives nothing.
std::optional<std::int64_t> leading_integer(std::string_view text) {
  text = trim_white_space(text);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// Splits on Unicode white space and writes each tag preceded by a space, plus one trailing space
// when any tag was found. "a  b" becomes " a b ", and blank text becomes empty text.
std::string tags_text(std::string_view tags) {
  std::string out;
  std::size_t at = 0;
  while (at < tags.size()) {
    const unicode::Scalar c = unicode::decode_at(tags, at);
    if (unicode::is_white_space(c.value)) {
      at += c.length;
      continue;
    }
    std::size_t end = at;
    while (end < tags.size()) {
      const unicode::Scalar next = unicode::decode_at(tags, end);
      if (unicode::is_white_space(next.value)) break;
      end += next.length;
    }
    out += ' ';
    out += tags.substr(at, end - at);
    at = end;
  }
  if (!out.empty()) out += ' ';
  return out;
}

// Floors, so -1 ms is second -1, not 0.
std::int64_t seconds(std::int64_t ms) { return floor_div(ms, 1000); }

std::int64_t days_between(std::int64_t from_ms, std::int64_t to_ms) {
  // The gap in whole days, floored, then clamped to 1..3650. A gap of 36 hours gives 1, and so
  // does a zero or reversed gap.
  return std::clamp<std::int64_t>(floor_div(saturating_sub(to_ms, from_ms), day_ms), 1, longest_interval_days);
}

// The day, counted from the collection's creation, on which a card falls due.
std::int64_t due_day(std::int64_t last_ms, std::int64_t interval_days, std::int64_t created_s) {
  // Saturating arithmetic keeps extreme timestamps from overflowing. Example: created at second 0,
  // last review 10 days in, interval 3 gives day 13.
  const std::int64_t due_ms = saturating_add(last_ms, saturating_mul(interval_days, day_ms));
  return floor_div(saturating_sub(due_ms, saturating_mul(created_s, 1000)), day_ms);
}

struct Schedule {
  std::int64_t type = 0;
  std::int64_t due = 0;
  std::int64_t interval = 0;
  std::int64_t factor = 0;
  std::int64_t reps = 0;
  std::int64_t lapses = 0;
};

// Derives the Anki scheduling columns. With reviews, the interval is the gap between the last two
// reviews, else the seed's interval for a single review, else 1; a last rating of 1 resets it to
// 1. With only a seed, its values are copied. Otherwise the card is new: type 0, due at the next
// position from the counter shared by all cards.
Schedule schedule(const std::vector<const SourceReview*>& reviews, const SourceSeed* seed, std::int64_t created_s,
                  std::int64_t& new_position) {
  Schedule s;
  if (!reviews.empty()) {
    const SourceReview& last = *reviews.back();
    std::int64_t base = 1;
    if (reviews.size() >= 2) {
      base = days_between(reviews[reviews.size() - 2]->at_ms, last.at_ms);
    } else if (seed) {
      base = seed->interval_days;
    }
    s.type = review_type;
    s.interval = last.rating == 1 ? 1 : base;
    // An ease factor of 2.5 becomes 2500.
    s.factor = seed ? saturating_round<std::int64_t>(seed->ease_factor * 1000) : default_factor;
    const auto counted_lapses =
        std::count_if(reviews.begin() + 1, reviews.end(), [](const SourceReview* r) { return r->rating == 1; });
    s.reps = saturating_add(static_cast<std::int64_t>(reviews.size()), seed ? seed->reps : 0);
    s.lapses = saturating_add(counted_lapses, seed ? seed->lapses : 0);
    s.due = due_day(last.at_ms, s.interval, created_s);
  } else if (seed) {
    s.type = review_type;
    s.interval = seed->interval_days;
    s.due = due_day(seed->last_reviewed_ms, s.interval, created_s);
    s.factor = saturating_round<std::int64_t>(seed->ease_factor * 1000);
    s.reps = seed->reps;
    s.lapses = seed->lapses;
  } else {
    // Each new card gets one more than the previous new card, in emit order.
    s.due = ++new_position;
  }
  return s;
}

}  // namespace

// One note as it will be written: its type's name and field names, the field values in order, and
// each card with the ord it gets. fixed_id comes from anki_model_id and is passed to the note type
// registry.
struct Writer::Built {
  std::string guid;
  std::string type_name;
  std::vector<std::string> field_names;
  std::vector<std::string> values;
  bool is_cloze = false;
  std::size_t cloze_field = 0;
  std::optional<std::int64_t> fixed_id;
  std::vector<std::pair<const SourceCard*, std::int64_t>> cards;  // (card, ord)
};

// Indexes built once per write_notes call. Keys are views into the Source's strings, so the Source
// must outlive them.
struct Writer::Lookups {
  std::unordered_map<std::string_view, std::vector<const SourceReview*>> reviews;
  std::unordered_map<std::string_view, const SourceSeed*> seeds;
  std::unordered_map<std::string_view, std::vector<const SourceCard*>> cards;

  explicit Lookups(const Source& source) {
    std::unordered_set<std::string_view> seen;
    for (const SourceReview& review : source.reviews) {
      // A review whose id was already seen is kept once; reviews without an id are never merged.
      if (review.id && !seen.insert(*review.id).second) continue;
      reviews[review.card_id].push_back(&review);
    }
    for (auto& [card, list] : reviews) {
      // Stable, so reviews at the same time keep source order; schedule and emit_card rely on
      // oldest-first order.
      std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) { return a->at_ms < b->at_ms; });
    }
    // A later seed for the same card replaces an earlier one.
    for (const SourceSeed& seed : source.seeds) seeds[seed.card_id] = &seed;
    for (const SourceCard& card : source.cards) cards[card.note_id].push_back(&card);
  }

  const std::vector<const SourceReview*>& reviews_of(std::string_view card_id) const {
    static const std::vector<const SourceReview*> none;
    auto found = reviews.find(card_id);
    return found == reviews.end() ? none : found->second;
  }
};

std::int64_t Writer::RowIds::next(std::int64_t candidate) {
  // Each taken id points at an id above it that was free when it was taken; following the
  // pointers (and shortening them) finds the first free id without walking every taken one.
  std::vector<std::int64_t> path;
  // Example: after 100 is taken (100→101), a request for 100 follows to 101 and takes it. A third
  // request walks 100→101→102, takes 102 and points both 100 and 101 at 102.
  std::int64_t id = candidate;
  // The walk stops at a free id, or at the largest id, which points at itself once taken.
  for (auto found = next_free_.find(id); found != next_free_.end() && found->second != id;
       found = next_free_.find(id)) {
    path.push_back(id);
    id = found->second;
  }
  if (next_free_.contains(id)) {
    // Everything up to the largest id is taken: the nearest free id below the candidate.
    for (id = candidate; next_free_.contains(id);) --id;
  } else {
    for (std::int64_t step : path) next_free_[step] = id;
  }
  // The largest id points at itself, which ends later walks; any other id points one above.
  next_free_[id] = id == std::numeric_limits<std::int64_t>::max() ? id : id + 1;
  return id;
}

Writer::Writer(const Source& source, const std::optional<std::string>& deck_id)
    : source_(source),
      whole_collection_(!deck_id),
      decks_(source, deck_id),
      media_files_(source),
      created_s_(anki_collection::creation_time(source)) {
  // try_emplace keeps the first row id if a source deck id repeats in the plan.
  for (const auto& [source_id, deck] : decks_.decks()) deck_row_ids_.try_emplace(source_id, deck.id);
}

void Writer::write_notes(MediaSource& media) {
  const Lookups lookups(source_);
  // With no deck asked for, every card counts, even one whose deck is not in the plan.
  auto in_selection = [&](const SourceCard* card) { return whole_collection_ || decks_.is_selected(card->deck_id); };
  auto cards_of = [&](const SourceNote& note) -> const std::vector<const SourceCard*>& {
    static const std::vector<const SourceCard*> none;
    auto found = lookups.cards.find(note.id);
    return found == lookups.cards.end() ? none : found->second;
  };

  std::vector<const SourceNote*> notes;
  for (const SourceNote& note : source_.notes) {
    const auto& cards = cards_of(note);
    // Deleted notes are dropped, and so are notes without a selected card; with the whole
    // collection a cardless note passes here but is skipped below.
    if (!note.deleted && (whole_collection_ || std::any_of(cards.begin(), cards.end(), in_selection))) {
      notes.push_back(&note);
    }
  }
  // Orders by creation time, then id, so note ids and new-card positions are assigned in creation
  // order.
  std::stable_sort(notes.begin(), notes.end(), [](const SourceNote* a, const SourceNote* b) {
    return std::tie(a->created_ms, a->id) < std::tie(b->created_ms, b->id);
  });

  for (const SourceNote* note : notes) {
    const std::vector<std::int64_t> intended = intended_ordinals(*note);
    std::vector<const SourceCard*> cards;
    for (const SourceCard* card : cards_of(*note)) {
      // A suspended card is kept only while its ordinal is still among those the note produces;
      // active selected cards are always kept.
      if (in_selection(card) && (!card->suspended || contains(intended, card->ordinal))) cards.push_back(card);
    }
    // A note left with no cards writes no note row.
    if (cards.empty()) continue;
    // Stable sort by ordinal, so ords and template counts are assigned from low to high.
    std::stable_sort(cards.begin(), cards.end(), [](const auto* a, const auto* b) { return a->ordinal < b->ordinal; });

    if (note->note_type == occlusion_note_type) {
      for (const Built& built : occlusion_notes(*note, cards, media)) emit_note(*note, built, lookups);
    } else if (!anki_field_names(*note).empty()) {
      emit_note(*note, anki_origin_note(*note, cards, intended, media), lookups);
    } else {
      emit_note(*note, native_note(*note, cards, intended, media), lookups);
    }
  }
}

// Builds one Basic note per card, each with its own guid "ts:<note id>:<ordinal>" and ord 0, so
// each occlusion becomes a separate card showing the picture with boxes. Without a picture file
// the front reads "(no picture)" and the back holds only the back text.
std::vector<Writer::Built> Writer::occlusion_notes(const SourceNote& note, const std::vector<const SourceCard*>& cards,
                                                   MediaSource& media) {
  std::optional<std::string> picture;
  if (note.media_id) picture = media_files_.file_name(*note.media_id, std::nullopt, media);
  // Cloze-like notes take the back text from "extra" before "back"; other notes take it from
  // "back" before "extra".
  const std::string back_text =
      cloze_like(note) ? first_present_html(note, "extra", "back") : first_present_html(note, "back", "extra");

  std::vector<Built> built;
  for (const SourceCard* card : cards) {
    Built one{"ts:" + note.id + ":" + std::to_string(card->ordinal),
              std::string(anki_collection::basic_type),
              {"Front", "Back"},
              {"(no picture)", ""},
              false,
              0,
              std::nullopt,
              {{card, 0}}};
    if (picture) {
      one.values = {picture_html(*picture, note.shapes, card->ordinal, false),
                    picture_html(*picture, note.shapes, card->ordinal, true)};
    }
    if (!back_text.empty()) one.values[1] += "<br>" + back_text;
    built.push_back(std::move(one));
  }
  return built;
}

Writer::Built Writer::anki_origin_note(const SourceNote& note, const std::vector<const SourceCard*>& cards,
                                       const std::vector<std::int64_t>& intended, MediaSource& media) {
  Built built;
  // Keeps the note's own field order; positions 0 and 1 are treated as front and back below.
  for (const auto& [key, value] : note.fields) {
    if (is_reserved(key)) continue;
    built.field_names.push_back(key);
    built.values.push_back(value);
  }
  const auto& names = built.field_names;

  // A field edited here after the import, and so newer than the Anki field, replaces it.
  auto version = [&](std::string_view key) {
    auto found = note.field_versions.find(std::string(key));
    return found == note.field_versions.end() ? 0 : found->second;
  };
  // A missing version counts as 0, so the reserved field wins only when strictly newer. A position
  // past the last field is ignored, as happens when no pronunciation field exists.
  auto override_with = [&](std::string_view reserved, std::size_t position) {
    auto value = field(note, reserved);
    if (value && position < names.size() && version(reserved) > version(names[position])) {
      built.values[position] = anki_html::html(*value);
    }
  };
  override_with("front", 0);
  override_with("back", 1);
  auto pronunciation = std::find_if(names.begin(), names.end(), pronunciation_field);
  // find_if returns end when no name matches, which gives names.size(), a position override_with
  // skips.
  override_with("pronunciation", static_cast<std::size_t>(pronunciation - names.begin()));

  // Field 1 is used only for "back" with at least two fields. Field 0 always exists, as the caller
  // only comes here with some non-reserved field.
  const std::size_t picture_field = trimmed(note, "image_side") == "back" && names.size() >= 2 ? 1 : 0;
  // own_name true lets the name of a picture already in the field become the media file name.
  place_picture(note, built.values[picture_field], media, true);

  if (present(note, "anki_model")) {
    built.type_name = trimmed(note, "anki_model");
  } else if (names == std::vector<std::string>{"Front", "Back"}) {
    built.type_name = anki_collection::basic_type;
  } else if (names == std::vector<std::string>{"Text", "Back Extra"}) {
    built.type_name = anki_collection::cloze_type;
  } else {
    built.type_name = "Imported (";
    for (std::size_t i = 0; i < names.size(); ++i) built.type_name += (i ? ", " : "") + names[i];
    built.type_name += ")";
  }
  // An id that does not parse leaves fixed_id empty.
  if (present(note, "anki_model_id")) built.fixed_id = leading_integer(*field(note, "anki_model_id"));

  // The first field with cloze deletions becomes the cloze field; the choice rests on the values,
  // not on the note's type.
  auto first_cloze = std::find_if(built.values.begin(), built.values.end(),
                                  [](const std::string& value) { return cloze::is_cloze(value); });
  built.is_cloze = first_cloze != built.values.end();
  built.cloze_field = built.is_cloze ? static_cast<std::size_t>(first_cloze - built.values.begin()) : 0;
  built.guid = guid_for(note);
  const bool zero = zero_based(intended, cards);
  for (const SourceCard* card : cards) {
    // Non-cloze cards keep their source ordinal as their ord.
    built.cards.emplace_back(card, built.is_cloze ? cloze_ord(*card, zero) : card->ordinal);
  }
  return built;
}

Writer::Built Writer::native_note(const SourceNote& note, const std::vector<const SourceCard*>& cards,
                                  const std::vector<std::int64_t>& intended, MediaSource& media) {
  Built built;
  // Cloze type only when some field holds deletions. A note typed "cloze" without any becomes
  // Basic, still filled text-first below.
  built.is_cloze = !ordinals_for(note).empty();
  if (built.is_cloze) {
    built.type_name = anki_collection::cloze_type;
    built.field_names = {"Text", "Back Extra"};
  } else {
    built.type_name = note.reversed ? anki_collection::reversed_type : anki_collection::basic_type;
    built.field_names = {"Front", "Back"};
  }
  if (cloze_like(note)) {
    built.values = {first_present_html(note, "text", "front"), first_present_html(note, "extra", "back")};
  } else {
    built.values = {first_present_html(note, "front", "text"), first_present_html(note, "back", "extra")};
  }
  // The picture goes to the front unless image_side is "back". own_name is false, so no file name
  // is taken from the field.
  place_picture(note, built.values[trimmed(note, "image_side") == "back" ? 1 : 0], media, false);
  if (present(note, "pronunciation")) {
    // Inserts ", with pronunciation" before the first ")" of the type name, if it has one; the
    // Pronunciation field is added either way.
    const std::size_t close = built.type_name.find(')');
    if (close != std::string::npos) built.type_name.insert(close, ", with pronunciation");
    built.field_names.push_back("Pronunciation");
    built.values.push_back(anki_html::html(*field(note, "pronunciation")));
  }
  built.guid = guid_for(note);
  const bool zero = zero_based(intended, cards);
  for (const SourceCard* card : cards) {
    std::int64_t ord = 0;
    if (built.is_cloze) {
      ord = cloze_ord(*card, zero);
    } else if (note.reversed) {
      // Every ordinal from 1 up maps to ord 1; 0 and below are kept as they are.
      ord = card->ordinal <= 0 ? card->ordinal : 1;
    }
    built.cards.emplace_back(card, ord);
  }
  return built;
}

// Puts the note's picture into a field: appended when the field shows none, else as the source
// of its first picture.
void Writer::place_picture(const SourceNote& note, std::string& field_html, MediaSource& media, bool own_name) {
  if (!note.media_id) return;
  const std::vector<anki_html::ImageSource> shown = anki_html::images(field_html);
  std::optional<std::string_view> name;
  // Only the first shown picture's name is offered, and only when own_name is set.
  if (own_name && !shown.empty()) name = shown.front().value;
  const std::optional<std::string> file = media_files_.file_name(*note.media_id, name, media);
  // When the id names no media record, the field is left unchanged.
  if (!file) return;
  const std::string quoted = "\"" + anki_html::attribute_escape(*file) + "\"";
  if (shown.empty()) {
    // A "<br>" separates the picture from any text already in the field.
    field_html += (field_html.empty() ? "" : "<br>") + std::string("<img src=") + quoted + ">";
  } else if (shown.front().value != *file) {
    field_html.replace(shown.front().begin, shown.front().end - shown.front().begin, quoted);
  }
}

void Writer::emit_note(const SourceNote& note, const Built& built, const Lookups& lookups) {
  // add returns a position, which at() resolves to the type so its template count can grow.
  const std::size_t position =
      note_types_.add(built.type_name, built.field_names, built.is_cloze, built.cloze_field, built.fixed_id);
  anki_collection::NoteType& type = note_types_.at(position);
  if (!type.is_cloze) {
    // Templates grow to the highest ord plus one: a reversed note with ords 0 and 1 needs 2. Cloze
    // types are left alone.
    for (const auto& [card, ord] : built.cards) type.templates = std::max(type.templates, saturating_add(ord, 1));
  }

  std::string fields;
  std::string first;
  for (std::size_t i = 0; i < built.values.size(); ++i) {
    std::string value = built.values[i];
    // Removing 0x1f keeps a value from splitting into extra fields when joined.
    std::erase(value, field_separator);
    if (i == 0) first = value;
    if (i > 0) fields += field_separator;
    fields += value;
  }
  // The sort field is the first field as trimmed plain text, and the checksum is taken over that
  // same text.
  const std::string sort_field(trim_white_space(anki_html::plain_text(first)));
  // Note ids start at the creation time in ms and move to the next free id on collisions, so two
  // notes created in the same ms get consecutive ids when the next one is free.
  const std::int64_t id = note_ids_.next(note.created_ms);
  // Columns follow Anki's notes table: id, guid, model id, modified seconds, usn, tags, fields,
  // sort field, checksum, flags and data.
  rows_.notes.push_back(
      {id,
       {Value(id), Value(built.guid), Value(type.id), Value(seconds(note.updated_ms.value_or(note.created_ms))),
        Value(unsynced), Value(tags_text(note.tags)), Value(std::move(fields)), Value(sort_field),
        Value(sort_field_checksum(sort_field)), Value(std::int64_t{0}), Value(std::string())}});
  ++notes_written_;
  // Cards are written right after their note, so card rows follow note order.
  for (const auto& [card, ord] : built.cards) emit_card(note, *card, ord, id, lookups);
}

std::int64_t Writer::deck_row_id(const SourceNote& note, const SourceCard& card) const {
  // The card's own deck wins over the note's; when neither is planned, the card goes to deck 1.
  for (const std::string& deck_id : {card.deck_id, note.deck_id}) {
    if (auto found = deck_row_ids_.find(deck_id); found != deck_row_ids_.end()) return found->second;
  }
  return default_deck_id;
}

void Writer::emit_card(const SourceNote& note, const SourceCard& card, std::int64_t ord, std::int64_t note_row,
                       const Lookups& lookups) {
  const std::vector<const SourceReview*>& reviews = lookups.reviews_of(card.id);
  auto seed = lookups.seeds.find(card.id);
  // created_s_ anchors due days; new_position_ advances once for each new card.
  const Schedule s = schedule(reviews, seed == lookups.seeds.end() ? nullptr : seed->second, created_s_, new_position_);
  // Card ids start at the card's creation time and collide only with other card ids.
  const std::int64_t id = card_ids_.next(card.created_ms);
  const Value zero(std::int64_t{0});
  // Suspended cards get queue -1 but keep their type.
  rows_.cards.push_back(
      {id,
       {Value(id), Value(note_row), Value(deck_row_id(note, card)), Value(ord),
        Value(seconds(card.updated_ms.value_or(card.created_ms))), Value(unsynced), Value(s.type),
        Value(card.suspended ? suspended_queue : s.type), Value(s.due), Value(s.interval), Value(s.factor),
        Value(s.reps), Value(s.lapses), zero, zero, zero, zero, Value(std::string())}});
  ++cards_written_;

  std::int64_t last_interval = 0;
  for (std::size_t k = 0; k < reviews.size(); ++k) {
    const SourceReview& review = *reviews[k];
    // Each review's interval is the gap to the next review; the last one carries the card's
    // scheduled interval, at least 1. Example: reviews on days 0, 3 and 10 with a scheduled
    // interval of 7 give 3, 7, 7 and previous intervals 0, 3, 7.
    const std::int64_t interval = k + 1 < reviews.size() ? days_between(review.at_ms, reviews[k + 1]->at_ms)
                                                         : std::max<std::int64_t>(s.interval, 1);
    const std::int64_t review_id = review_ids_.next(review.at_ms);
    rows_.revlog.push_back(
        {review_id,
         {Value(review_id), Value(id), Value(unsynced), Value(review.rating), Value(interval), Value(last_interval),
          Value(default_factor), Value(review.duration_ms), Value(std::int64_t{k == 0 ? 0 : 1})}});
    last_interval = interval;
    ++reviews_written_;
  }
}

// Moves the collected rows out; call it once, after write_notes.
std::vector<sqlite_writer::Table> Writer::tables() {
  return anki_collection::tables(source_, decks_, note_types_, created_s_, std::move(rows_));
}

// Draws each shape as an absolutely placed box in percent of the picture. When some shape has this
// ordinal, those boxes are dark on the front and left out on the back to reveal their area, while
// the other boxes stay grey on both sides. When none does, every box is grey on both sides.
std::string picture_html(std::string_view file_name, const std::vector<Shape>& shapes, std::int64_t ordinal,
                         bool back_side) {
  const bool has_own = std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.ord == ordinal; });
  std::string out = "<div style=\"position:relative;display:inline-block;max-width:100%\"><img src=\"" +
                    anki_html::attribute_escape(file_name) + "\" style=\"display:block;max-width:100%\">";
  for (const Shape& shape : shapes) {
    const bool own = has_own && shape.ord == ordinal;
    if (own && back_side) continue;
    out += "<div style=\"position:absolute;left:" + percentage(shape.x) + "%;top:" + percentage(shape.y) +
           "%;width:" + percentage(shape.w) + "%;height:" + percentage(shape.h) +
           "%;background:" + std::string(own ? own_box_colour : other_box_colour) + "\"></div>";
  }
  return out + "</div>";
}

// A present anki_guid is kept, trimmed; otherwise the guid is "ts:" plus the note id.
std::string guid_for(const SourceNote& note) {
  return present(note, "anki_guid") ? trimmed(note, "anki_guid") : "ts:" + note.id;
}

bool pronunciation_field(std::string_view name) {
  // Trimmed and lowercased, so " IPA " matches.
  const std::string lower = unicode::to_lower(trim_white_space(name));
  return lower == "ipa" || lower == "pronunciation" || lower == "phonetic" || lower == "phonetics";
}

std::vector<std::string> anki_field_names(const SourceNote& note) {
  std::vector<std::string> names;
  for (const auto& [key, value] : note.fields) {
    if (!is_reserved(key)) names.push_back(key);
  }
  return names;
}

// The union of cloze ordinals over all fields, sorted and unique through the set; empty when no
// field holds deletions.
std::vector<std::int64_t> ordinals_for(const SourceNote& note) {
  std::set<std::int64_t> ordinals;
  for (const auto& [key, value] : note.fields) {
    for (std::uint16_t ordinal : cloze::ordinals(value)) ordinals.insert(ordinal);
  }
  return {ordinals.begin(), ordinals.end()};
}

std::int64_t sort_field_checksum(std::string_view sort_field) {
  // The first 8 hex digits of the SHA-1 read as a number, between 0 and 4294967295, so stoll
  // cannot overflow.
  return std::stoll(hex_lower(sha1(sort_field)).substr(0, 8), nullptr, 16);
}

}  // namespace tessalo::core::anki_export
