/*
 * Engine turns the API's string records into parsed events and cards and keeps them in a
 * lock-guarded Inner: the review log, the seeds, the seed intervals and the CardStates cache.
 * Every write to the log or the seeds is followed by a touch on the states, so later reads replay
 * the affected cards. Reads get states through kept_states or states.get while the lock is held. A
 * merge reads answer records in parts, across the work pool when there is more than one part, into
 * a room that the log then takes over. fit copies the log under the lock and trains on the copy
 * without holding it.
 */
#include "engine.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <variant>

#include "event.h"
#include "fsrs/error.h"
#include "in_place.h"
#include "optimize.h"

namespace tessalo::core {
namespace {

// Counts above 2^32 - 1 wrap around: 2^32 + 5 becomes 5.
std::uint32_t low_32_bits(std::uint64_t count) { return static_cast<std::uint32_t>(count); }

api::Review review_record(const ReviewEvent& event) {
  return {event.id.to_string(), event.card.to_string(), event.at_ms,
          static_cast<std::uint8_t>(event.rating), event.duration_ms, event.device.to_string()};
}

template <class Card>
std::vector<SessionCard> session_cards(std::span<const Card> cards) {
  // Cards that SessionCard::parse rejects are left out, so the result can be shorter than the
  // input.
  std::vector<SessionCard> parsed;
  parsed.reserve(cards.size());
  for (const Card& card : cards) {
    std::optional<std::string_view> note;
    if (card.note_id) note = *card.note_id;
    if (auto session_card = SessionCard::parse(card.card_id, note)) parsed.push_back(*session_card);
  }
  return parsed;
}

std::vector<SessionCard> session_cards(const std::vector<api::StudyCard>& cards) {
  return session_cards(std::span<const api::StudyCard>(cards));
}

api::CardStatus record_of(const Engine::Status& status) {
  api::CardStatus record{status.card_id.to_string(), status.reviews,  status.lapses,
                         status.due_day,              status.interval_days, status.stability,
                         status.is_new,               status.is_due,   status.from_import,
                         std::nullopt};
  if (status.previews) record.previews.emplace(status.previews->begin(), status.previews->end());
  return record;
}

std::vector<api::CardStatus> records_of(const std::vector<Engine::Status>& statuses) {
  std::vector<api::CardStatus> records;
  records.reserve(statuses.size());
  for (const Engine::Status& status : statuses) records.push_back(record_of(status));
  return records;
}

// An unreadable device id becomes the nil id rather than causing the answer to be refused.
Uuid device_or_nil(std::string_view device_id) { return Uuid::parse(device_id).value_or(Uuid::nil()); }

// Records already in memory, in parts of a fixed size.
template <class Record>
class RecordParts final : public ReviewParts {
 public:
  explicit RecordParts(std::span<const Record> records) : records_(records) {}
  std::size_t size() const override { return records_.size(); }
  std::size_t parts() const override { return parts_of(records_.size(), per_part); }
  // Clamping to size makes the last part cover only what remains: with 20,000 records, part 2 runs
  // from 16,384 to min(20000, 24576) = 20,000.
  std::size_t first_of(std::size_t part) const override { return std::min(records_.size(), part * per_part); }
  bool read(std::size_t part, const std::function<void(const api::ReviewText&)>& take) const override {
    for (const Record& record : records_.subspan(first_of(part), first_of(part + 1) - first_of(part))) {
      take(api::ReviewText{record.id, record.card_id, record.at_ms, record.rating, record.duration_ms,
                           record.device_id});
    }
    // In-memory records always read through, so for these inputs merge never returns an empty
    // optional, and the two public overloads dereference it.
    return true;
  }

 private:
  static constexpr std::size_t per_part = 8192;
  std::span<const Record> records_;
};

// The events of the answers that read as such, in answer order. Each event id is a SHA-1 digest:
// a collection being opened reads its parts across the pool, each into its own place in one room.
struct ReadableEvents {
  EventRoom room;
  std::size_t size = 0;
  std::span<const ReviewEvent> events() const { return {room.data(), size}; }
};

std::optional<ReadableEvents> readable_events(const ReviewParts& answers, WorkPool* pool) {
  // Each part writes from its own first_of offset into the shared room, so the parts never overlap
  // and can fill it in parallel. Events are built in place with placement new.
  ReadableEvents readable{ReviewLog::room_for(answers.size())};
  std::vector<std::size_t> read(answers.parts());
  // Atomic because parts may run on different pool threads.
  std::atomic<bool> refused = false;
  run_in_place(pool, answers.parts(), [&](std::size_t part) {
    ReviewEvent* const first = readable.room.data() + answers.first_of(part);
    ReviewEvent* at = first;
    const bool checked = answers.read(part, [&](const api::ReviewText& answer) {
      auto card = Uuid::parse(answer.card_id);
      auto rating = rating_from_byte(answer.rating);
      // An unreadable card id or rating skips the answer. Its slot stays unfilled, which shortens
      // that part's count.
      if (!card || !rating) return;
      new (at++) ReviewEvent(ReviewEvent::make(*card, answer.at_ms, *rating, answer.duration_ms,
                                                device_or_nil(answer.device_id)));
    });
    if (!checked) refused = true;
    read[part] = static_cast<std::size_t>(at - first);
  });
  if (refused) return std::nullopt;
  // Answers that do not read as one leave gaps, closed only when there are any.
  for (std::size_t part = 0; part < read.size(); ++part) {
    ReviewEvent* const first = readable.room.data() + answers.first_of(part);
    if (first != readable.room.data() + readable.size) {
      std::memmove(static_cast<void*>(readable.room.data() + readable.size), first, read[part] * sizeof(ReviewEvent));
    }
    readable.size += read[part];
  }
  return readable;
}

}  // namespace

std::string EngineError::message() const {
  switch (kind) {
    case Case::BadId: return "not a valid id: " + text;
    case Case::BadRating: return "rating must be 1, 2, 3 or 4, got " + std::to_string(rating);
    case Case::Scheduler: return "the scheduler could not start: " + text;
    case Case::Import:
    case Case::Export: return text;
  }
  return text;
}

Expected<std::unique_ptr<Engine>, EngineError> Engine::create(
    float desired_retention, std::int64_t day_start_offset_min,
    const std::optional<std::vector<float>>& parameters) {
  SchedulerConfig config;
  // An empty parameter list is treated like no list, so the scheduler keeps its default
  // parameters.
  if (parameters && !parameters->empty()) config.parameters = parameters;
  config.day_start_offset_min = day_start_offset_min;
  config.desired_retention = desired_retention;
  auto scheduler = Scheduler::create(std::move(config));
  if (!scheduler) return Unexpected(EngineError::scheduler(std::string(fsrs::name(scheduler.error()))));
  return std::unique_ptr<Engine>(new Engine(std::move(*scheduler)));
}

Expected<api::Review, EngineError> Engine::answer(std::string_view card_id, std::uint8_t rating,
                                                  std::uint32_t duration_ms,
                                                  std::string_view device_id, std::int64_t at_ms) {
  auto card = Uuid::parse(card_id);
  if (!card) return Unexpected(EngineError::bad_id(std::string(card_id)));
  auto checked_rating = rating_from_byte(rating);
  if (!checked_rating) return Unexpected(EngineError::bad_rating(rating));
  // The event is built before locking, so parsing and id making run outside the lock.
  ReviewEvent event = ReviewEvent::make(*card, at_ms, *checked_rating, duration_ms, device_or_nil(device_id));
  api::Review review = review_record(event);
  // The returned record carries the caller's card id text as given, not the parsed id re-rendered.
  review.card_id = std::string(card_id);
  auto locked = inner_.lock();
  locked->log.append(event);
  // Touching after the append makes the next read of this card replay it with the new event
  // included.
  locked->states.touch(event.card);
  return review;
}

std::uint32_t Engine::count() const {
  return low_32_bits(inner_.lock()->log.len());
}

std::uint32_t Engine::merge(const std::vector<api::Review>& events) {
  return *merge(RecordParts<api::Review>(events));
}

std::uint32_t Engine::merge(std::span<const api::ReviewText> events) {
  return *merge(RecordParts<api::ReviewText>(events));
}

std::optional<std::uint32_t> Engine::merge(const ReviewParts& events) {
  auto locked = inner_.lock();
  // The pool is used only for input of more than one part, and it is taken from the states while
  // the lock is held.
  WorkPool* pool = events.parts() > 1 ? &locked->states.pool() : nullptr;
  std::optional<ReadableEvents> readable = readable_events(events, pool);
  if (!readable) return std::nullopt;
  // Still where they are when the log takes the room over.
  const std::span<const ReviewEvent> batch = readable->events();
  const MergeCounts counts = locked->log.merge(readable->room, readable->size, pool);
  // Touches every card in the batch, including events the log may not have added, but only when at
  // least one event was added.
  if (counts.added > 0) locked->states.touch(batch);
  return low_32_bits(counts.added);
}

std::vector<api::Review> Engine::events_since(std::int64_t since_ms) const {
  auto locked = inner_.lock();
  ReviewLog::Order events = locked->log.from(since_ms);
  std::vector<api::Review> result;
  result.reserve(events.size());
  for (const ReviewEvent* event : events) result.push_back(review_record(*event));
  return result;
}

std::optional<std::int64_t> Engine::latest_at_ms() const {
  return inner_.lock()->log.latest_at_ms();
}

std::string Engine::fingerprint() const {
  std::uint64_t value = inner_.lock()->log.fingerprint();
  char text[17];
  // Always 16 lower-case hex digits, zero-padded: 255 becomes "00000000000000ff".
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::uint32_t Engine::load_seeds(const std::vector<api::Seed>& seeds) {
  auto locked = inner_.lock();
  auto& inner = *locked;
  std::uint64_t stored = 0;
  for (const api::Seed& record : seeds) {
    auto card = Uuid::parse(record.card_id);
    // Seeds with an unreadable card id, or ones seed_from_sm2 rejects, are skipped. A later seed
    // for the same card replaces the earlier one and still counts as stored.
    if (!card) continue;
    auto seed = scheduler_.seed_from_sm2(record.last_reviewed_ms, record.reps, record.lapses,
                                         record.ease_factor, record.interval_days);
    if (!seed) continue;
    inner.seeds.insert_or_assign(*card, *seed);
    inner.seed_intervals.insert_or_assign(*card, static_cast<double>(record.interval_days));
    inner.states.touch(*card);
    ++stored;
  }
  return low_32_bits(stored);
}

StateOf Engine::kept_states(const Inner& inner) const {
  // Captures `inner` by reference, so the returned function is valid only while the caller still
  // holds the lock.
  return [this, &inner](const Uuid& card) {
    return inner.states.get(scheduler_, inner.log, inner.seeds, card);
  };
}

Engine::Status Engine::status_of(const CardState& state, std::int64_t now_ms) const {
  return status_of(state, now_ms, scheduler_.preview(state, now_ms));
}

Engine::Status Engine::status_of(const CardState& state, std::int64_t now_ms,
                                 const Previews& previews) const {
  Status status;
  status.card_id = state.card;
  status.reviews = low_32_bits(state.reviews);
  status.lapses = low_32_bits(state.lapses);
  status.due_day = state.due_day;
  status.interval_days = state.interval_days;
  status.stability = state.stability;
  status.is_new = state.reviews == 0;
  status.is_due = state.is_due(scheduler_.config(), now_ms);
  status.from_import = state.from_seed;
  status.previews = previews;
  return status;
}

std::vector<api::CardStatus> Engine::queue(const std::vector<api::StudyCard>& cards,
                                           std::int64_t now_ms,
                                           std::optional<std::uint32_t> new_limit) const {
  // Recasts the records as text views so both overloads share one parsing and queueing path.
  std::vector<api::StudyCardText> texts;
  texts.reserve(cards.size());
  for (const api::StudyCard& card : cards) {
    api::StudyCardText& text = texts.emplace_back();
    text.card_id = card.card_id;
    if (card.note_id) text.note_id = *card.note_id;
  }
  return records_of(queue(std::span<const api::StudyCardText>(texts), now_ms, new_limit));
}

std::vector<Engine::Status> Engine::queue(std::span<const api::StudyCardText> cards,
                                          std::int64_t now_ms,
                                          std::optional<std::uint32_t> new_limit) const {
  std::vector<SessionCard> parsed = session_cards(cards);
  auto locked = inner_.lock();
  auto& inner = *locked;
  return statuses(queue_cards(scheduler_, inner.log, kept_states(inner), parsed, now_ms, new_limit),
                  now_ms);
}

std::vector<api::CardStatus> Engine::queue_groups(const std::vector<api::PriorityGroup>& groups,
                                                  std::int64_t now_ms) const {
  std::vector<StudyGroup> parsed;
  parsed.reserve(groups.size());
  for (const api::PriorityGroup& group : groups) {
    parsed.push_back(StudyGroup{session_cards(group.cards), group.new_limit, group.tier});
  }
  auto locked = inner_.lock();
  auto& inner = *locked;
  return records_of(statuses(
      core::queue_groups(scheduler_, inner.log, kept_states(inner), parsed, now_ms), now_ms));
}

std::vector<Engine::Status> Engine::statuses(const std::vector<CardState>& states,
                                             std::int64_t now_ms) const {
  std::vector<Status> result;
  result.reserve(states.size());
  // A card with no memory yet (every new card) previews the same whatever else it holds.
  std::optional<Previews> unremembered;
  for (const CardState& state : states) {
    // A card with both stability and difficulty gets its own preview. All the others share the
    // preview computed once below.
    if (state.stability && state.difficulty) {
      result.push_back(status_of(state, now_ms));
      continue;
    }
    if (!unremembered) unremembered = scheduler_.preview(state, now_ms);
    result.push_back(status_of(state, now_ms, *unremembered));
  }
  return result;
}

Expected<api::CardStatus, EngineError> Engine::status(std::string_view card_id,
                                                      std::int64_t now_ms) const {
  auto card = Uuid::parse(card_id);
  if (!card) return Unexpected(EngineError::bad_id(std::string(card_id)));
  auto locked = inner_.lock();
  auto& inner = *locked;
  return record_of(status_of(inner.states.get(scheduler_, inner.log, inner.seeds, *card), now_ms));
}

std::vector<std::optional<std::uint32_t>> Engine::intervals_after(
    const std::vector<api::EventKey>& keys) const {
  auto locked = inner_.lock();
  auto& inner = *locked;
  std::vector<std::optional<std::uint32_t>> intervals;
  intervals.reserve(keys.size());
  for (const api::EventKey& key : keys) {
    auto card = Uuid::parse(key.card_id);
    auto id = Uuid::parse(key.id);
    // An unreadable card or event id gives an empty entry, so the result stays aligned with
    // `keys`.
    if (!card || !id) {
      intervals.emplace_back();
      continue;
    }
    intervals.push_back(scheduler_.interval_after(*card, inner.log, seed_of(inner.seeds, *card), key.at_ms, *id));
  }
  return intervals;
}

api::SessionStep Engine::session_next(const std::vector<api::StudyCard>& first,
                                      const std::vector<api::SessionAnswer>& answers,
                                      std::int64_t started_ms) const {
  std::vector<SessionCard> cards = session_cards(first);
  std::vector<SessionAnswer> given;
  given.reserve(answers.size());
  for (const api::SessionAnswer& answer : answers) {
    auto card = Uuid::parse(answer.card_id);
    auto rating = rating_from_byte(answer.rating);
    if (card && rating) given.emplace_back(*card, *rating);
  }
  // Uses only the scheduler configuration and the given answers, never the log, so this method
  // takes no lock.
  SessionStep step = session::next(cards, given, scheduler_.config().day_index(started_ms));
  // A finished session reports zeros for card index, round size and misses, and only `answered`
  // from the step.
  if (step.done()) return {true, std::nullopt, step.round, 0, 0, 0, step.answered};
  // A session in progress counts every readable answer, also those given for another card.
  return {false,         step.card->card.to_string(), step.round, step.index, step.round_size,
          step.missed, low_32_bits(given.size())};
}

api::DeckGlance Engine::deck_glance(const std::vector<std::string>& card_ids) const {
  auto locked = inner_.lock();
  DeckGlance glance = mastery::deck_glance(locked->log, locked->seed_intervals,
                                           std::span<const std::string>(card_ids));
  return {glance.mastery, glance.last_studied_ms};
}

api::DeckGlance Engine::deck_glance(std::span<const std::string_view> card_ids) const {
  auto locked = inner_.lock();
  DeckGlance glance = mastery::deck_glance(locked->log, locked->seed_intervals, card_ids);
  return {glance.mastery, glance.last_studied_ms};
}

api::Fit Engine::fit() const {
  // The lock is held only while copying, since the temporary lock ends with this statement.
  ReviewLog copy = inner_.lock()->log;
  // Training takes seconds: it runs on the copy, so answers recorded meanwhile wait for nothing.
  const std::uint32_t events = low_32_bits(copy.len());
  optimize::Outcome outcome = optimize::train(copy, scheduler_.config());
  const auto needed = static_cast<std::uint32_t>(optimize::min_events);
  // Training reports all events both as used and as the count on hand, while NotEnough reports its
  // own have and need. Failed keeps the event counts and adds its message.
  if (auto* trained = std::get_if<optimize::Training>(&outcome)) {
    return {std::move(trained->parameters), events, low_32_bits(trained->cards_used), events, needed,
            std::nullopt};
  }
  if (auto* short_of = std::get_if<optimize::NotEnough>(&outcome)) {
    return {{}, 0, 0, low_32_bits(short_of->have), low_32_bits(short_of->need), std::nullopt};
  }
  return {{}, 0, 0, events, needed, std::get<optimize::Failed>(outcome).message};
}

}  // namespace tessalo::core
