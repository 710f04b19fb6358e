/*
 * Implements the engine object on the application side. Each method lowers its arguments into
 * engine buffers, takes a fresh clone of the object's handle, calls one C entry point through
 * call() and lifts the returned buffer into an application record, which also releases that
 * buffer. When a method lowers two buffers, a Lowered holds them until handOver(), which is the
 * last step before the call. That way, a later argument that cannot be lowered releases the
 * earlier ones. Methods whose entry point can fail use fallible; the rest use infallible, which
 * stops the program on any error except an oversize argument, which becomes a Scheduler
 * EngineError.
 */
#include "tessalo/engine.h"

#include "binding.h"
#include "tessalo/slices.h"

#include <algorithm>

namespace tessalo {
namespace {

// The case an engine object's operation fails with when an argument is too large to hand over.
constexpr EngineError::Case oversize = EngineError::Case::Scheduler;

// Borrowed answers written as the list of Reviews they stand for.
struct ReviewTexts {
  // A borrowed span: the caller's answers must outlive the lowering, since nothing is copied
  // before it is written.
  std::span<const ReviewText> items;
};

// Expanded once per field of the TESSALO_REVIEW table. The static_assert requires each ReviewText
// member to have the table's kind, with string kinds borrowed as std::string_view, so the bytes
// written are those of the corresponding Review field in the table's order.
#define TESSALO_WRITE_TEXT_FIELD_(kind, app, engine)                                               \
  static_assert(std::is_same_v<decltype(value.app),                                                \
                               std::conditional_t<std::is_same_v<kind, std::string>, std::string_view, kind>>, \
                "member differs from the table: " #app);                                          \
  wire::write(w, value.app);
void write(wire::Writer& w, const ReviewText& value) {
  using namespace wire::kinds;
  TESSALO_REVIEW(TESSALO_WRITE_TEXT_FIELD_)
}
#undef TESSALO_WRITE_TEXT_FIELD_

// A count followed by the items is the layout a lowered list has, so the engine reads these bytes
// as a list of Reviews.
void write(wire::Writer& w, const ReviewTexts& texts) {
  wire::write_count(w, texts.items.size());
  for (const ReviewText& item : texts.items) write(w, item);
}

// A collection being opened hands over a million answers: the buffer they are written into is
// fresh memory, which costs more to touch than to fill, so each thread measures and then writes a
// slice of its own. The bytes are those lower() writes.
ByteBuffer lowerAnswers(std::span<const ReviewText> items) {
  // One thread per 65,536 answers, capped by the hardware. With 200,000 answers, 200000 / 65536 =
  // 3, so up to 3 threads; below 131,072 answers this gives 1, and the single-threaded lower()
  // path is taken.
  const std::size_t threads = sliceCount(items.size(), 1 << 16);
  if (threads == 1) return lower(ReviewTexts{items});
  // Rounded up, so the slices cover every item: 200,000 answers over 3 threads gives slice 66,667,
  // and slices of 66,667, 66,667 and 66,666.
  const std::size_t slice = (items.size() + threads - 1) / threads;
  const auto sliceOf = [&](std::size_t part) {
    // The min clamps keep subspan in range when a part's first index would pass the end; such a
    // part gets an empty slice.
    const std::size_t first = std::min(items.size(), part * slice);
    return items.subspan(first, std::min(slice, items.size() - first));
  };
  // Where each slice begins, after the count that opens the list.
  std::vector<std::size_t> starts(threads + 1);
  try {
    // A counting writer measures bytes without storing them, so the first pass can size everything
    // before any buffer exists.
    wire::Writer count = wire::Writer::counting();
    wire::write_count(count, items.size());
    starts[0] = count.size();
    std::vector<std::size_t> sizes(threads);
    // First pass: each thread measures its own slice; sizes[part] is written only by that part's
    // thread.
    forEachSlice(threads, [&](std::size_t part) {
      wire::Writer w = wire::Writer::counting();
      for (const ReviewText& item : sliceOf(part)) write(w, item);
      sizes[part] = w.size();
    });
    // A running sum. If the count took 4 bytes and the slices measured 10 and 20, starts becomes
    // 4, 14, 34, and 34 bytes are requested.
    for (std::size_t part = 0; part < threads; ++part) starts[part + 1] = starts[part] + sizes[part];
  } catch (const wire::CountTooLarge&) {
    throw binding::ArgumentTooLarge();
  }
  // argument_buffer refuses a total over the boundary's limit with ArgumentTooLarge.
  ByteBuffer buffer = binding::argument_buffer(starts[threads]);
  try {
    // This writer is bounded to the count's own region, [0, starts[0]).
    wire::Writer count(buffer.data, starts[0]);
    wire::write_count(count, items.size());
    forEachSlice(threads, [&](std::size_t part) {
      // Second pass: each thread writes only into its own region, [starts[part], starts[part +
      // 1]), so the writes never overlap.
      wire::Writer w(buffer.data + starts[part], starts[part + 1] - starts[part]);
      for (const ReviewText& item : sliceOf(part)) write(w, item);
      // If a slice wrote fewer bytes than it measured, part of its region would stay unwritten;
      // this check turns that into an exception instead of handing over the buffer.
      if (w.size() != starts[part + 1] - starts[part]) throw std::logic_error("a value wrote less than it measured");
    });
  } catch (...) {
    binding::release(buffer);
    throw;
  }
  return buffer;
}

// The ids of borrowed cards written as the list of strings they stand for.
struct CardIds {
  std::span<const StudyCard> cards;
};

// Only each card's cardId is written, after the count, which gives the same bytes as lowering a
// std::vector<std::string> of the ids.
void write(wire::Writer& w, const CardIds& ids) {
  wire::write_count(w, ids.cards.size());
  for (const StudyCard& card : ids.cards) wire::write(w, card.cardId);
}

}  // namespace

// The old handle is moved into `released`, whose destructor frees it with its own free_ at the end
// of the block. The self-assignment test keeps an object from freeing the handle it is about to
// keep.
EngineHandle& EngineHandle::operator=(EngineHandle&& other) noexcept {
  if (this != &other) {
    EngineHandle released(std::move(*this));
    // Leaving 0 in `other` makes its destructor free nothing.
    handle_ = std::exchange(other.handle_, 0);
    free_ = other.free_;
  }
  return *this;
}

EngineHandle::~EngineHandle() {
  // 0 means no handle is held: the object was moved from, or made by noHandle().
  if (handle_ == 0) return;
  // Freeing cannot fail with an EngineError; any error here stops the program.
  infallible([&] { call(cannot_fail, free_, handle_); });
}

Engine::Engine(std::uint64_t handle) : EngineHandle(handle, tessalo_apple_fn_free_engine) {}

// Delegates to the handle constructor with the handle the constructor entry point returns. With a
// single lowered argument there is no earlier buffer to guard, so no Lowered is needed.
Engine::Engine(float desiredRetention, std::int64_t dayStartOffsetMin,
               const std::optional<std::vector<float>>& parameters)
    : Engine(fallible(oversize, [&] {
        return call(can_fail, tessalo_apple_fn_constructor_engine_new, desiredRetention, dayStartOffsetMin,
                    lower(parameters));
      })) {}

Engine Engine::fromHandle(std::uint64_t handle) { return Engine(handle); }

// An Engine holding handle 0, whose destructor frees nothing.
Engine Engine::noHandle() { return Engine(std::uint64_t{0}); }

// Every method passes the engine a clone like this one, never handle_ itself.
std::uint64_t Engine::cloneHandle() const {
  return infallible([&] { return call(cannot_fail, tessalo_apple_fn_clone_engine, handle_); });
}

Review Engine::answer(const std::string& cardId, std::uint8_t rating, std::uint32_t durationMs,
                      const std::string& deviceId, std::int64_t atMs) const {
  return fallible(oversize, [&] {
    // If deviceId is too large, ArgumentTooLarge leaves this scope, and Lowered releases the card
    // buffer lowered before it.
    Lowered arguments;
    ByteBuffer card = arguments(lower_string(cardId));
    ByteBuffer device = arguments(lower_string(deviceId));
    std::uint64_t self = cloneHandle();
    arguments.handOver();
    // Scalars go over as they are; lift releases the returned buffer after decoding it.
    return lift<Review>(call(can_fail, tessalo_apple_fn_method_engine_answer, self, card, rating, durationMs,
                             device, atMs));
  });
}

std::uint32_t Engine::count() const {
  return infallible([&] { return call(cannot_fail, tessalo_apple_fn_method_engine_count, cloneHandle()); });
}

// Cannot fail with an EngineError, yet ids too large for the boundary still fail with case
// Scheduler rather than stopping the program.
DeckGlance Engine::deckGlance(const std::vector<std::string>& cardIds) const {
  return infallible(oversize, [&] {
    ByteBuffer ids = lower(cardIds);
    std::uint64_t self = cloneHandle();
    return lift<DeckGlance>(call(cannot_fail, tessalo_apple_fn_method_engine_deck_glance, self, ids));
  });
}

// Sends the same bytes as deckGlance would for the cards' ids, without copying each id into a
// vector first.
DeckGlance Engine::glanceOf(std::span<const StudyCard> cards) const {
  return infallible(oversize, [&] {
    ByteBuffer ids = lower(CardIds{cards});
    std::uint64_t self = cloneHandle();
    return lift<DeckGlance>(call(cannot_fail, tessalo_apple_fn_method_engine_deck_glance, self, ids));
  });
}

// No argument buffer, so the handle-only infallible is used: every error stops the program.
std::vector<Review> Engine::eventsSince(std::int64_t sinceMs) const {
  return infallible([&] {
    return lift<std::vector<Review>>(
        call(cannot_fail, tessalo_apple_fn_method_engine_events_since, cloneHandle(), sinceMs));
  });
}

std::string Engine::fingerprint() const {
  return infallible([&] {
    return lift_string(call(cannot_fail, tessalo_apple_fn_method_engine_fingerprint, cloneHandle()));
  });
}

Fit Engine::fit() const {
  return infallible([&] { return lift<Fit>(call(cannot_fail, tessalo_apple_fn_method_engine_fit, cloneHandle())); });
}

std::vector<std::optional<std::uint32_t>> Engine::intervalsAfter(const std::vector<EventKey>& keys) const {
  return infallible(oversize, [&] {
    ByteBuffer keysArg = lower(keys);
    std::uint64_t self = cloneHandle();
    return lift<std::vector<std::optional<std::uint32_t>>>(
        call(cannot_fail, tessalo_apple_fn_method_engine_intervals_after, self, keysArg));
  });
}

std::optional<std::int64_t> Engine::latestAtMs() const {
  return infallible([&] {
    return lift<std::optional<std::int64_t>>(
        call(cannot_fail, tessalo_apple_fn_method_engine_latest_at_ms, cloneHandle()));
  });
}

// The count comes straight back as the entry point's return value; there is no buffer to lift.
std::uint32_t Engine::loadSeeds(const std::vector<Seed>& seeds) const {
  return infallible(oversize, [&] {
    ByteBuffer seedsArg = lower(seeds);
    std::uint64_t self = cloneHandle();
    return call(cannot_fail, tessalo_apple_fn_method_engine_load_seeds, self, seedsArg);
  });
}

std::uint32_t Engine::merge(const std::vector<Review>& events) const {
  return infallible(oversize, [&] {
    ByteBuffer eventsArg = lower(events);
    std::uint64_t self = cloneHandle();
    return call(cannot_fail, tessalo_apple_fn_method_engine_merge, self, eventsArg);
  });
}

// Uses the same entry point as the other merge; lowerAnswers produces the bytes lower() would
// write for the matching Reviews.
std::uint32_t Engine::merge(std::span<const ReviewText> events) const {
  return infallible(oversize, [&] {
    ByteBuffer eventsArg = lowerAnswers(events);
    std::uint64_t self = cloneHandle();
    return call(cannot_fail, tessalo_apple_fn_method_engine_merge, self, eventsArg);
  });
}

// A nullopt newLimit is still lowered into a buffer of its own, so both arguments are guarded by
// Lowered.
std::vector<CardStatus> Engine::queue(const std::vector<StudyCard>& cards, std::int64_t nowMs,
                                      std::optional<std::uint32_t> newLimit) const {
  return infallible(oversize, [&] {
    Lowered arguments;
    ByteBuffer cardsArg = arguments(lower(cards));
    ByteBuffer limitArg = arguments(lower(newLimit));
    std::uint64_t self = cloneHandle();
    arguments.handOver();
    return lift<std::vector<CardStatus>>(
        call(cannot_fail, tessalo_apple_fn_method_engine_queue, self, cardsArg, nowMs, limitArg));
  });
}

std::vector<CardStatus> Engine::queueGroups(const std::vector<PriorityGroup>& groups,
                                            std::int64_t nowMs) const {
  return infallible(oversize, [&] {
    ByteBuffer groupsArg = lower(groups);
    std::uint64_t self = cloneHandle();
    return lift<std::vector<CardStatus>>(
        call(cannot_fail, tessalo_apple_fn_method_engine_queue_groups, self, groupsArg, nowMs));
  });
}

// Follows the same pattern as queue: both lists are held by Lowered until the handle is cloned and
// handOver() runs.
SessionStep Engine::sessionNext(const std::vector<StudyCard>& first,
                                const std::vector<SessionAnswer>& answers,
                                std::int64_t startedMs) const {
  return infallible(oversize, [&] {
    Lowered arguments;
    ByteBuffer firstArg = arguments(lower(first));
    ByteBuffer answersArg = arguments(lower(answers));
    std::uint64_t self = cloneHandle();
    arguments.handOver();
    return lift<SessionStep>(call(cannot_fail, tessalo_apple_fn_method_engine_session_next, self,
                                  firstArg, answersArg, startedMs));
  });
}

// A single string argument, so no Lowered is needed, and the status may carry an EngineError.
CardStatus Engine::status(const std::string& cardId, std::int64_t nowMs) const {
  return fallible(oversize, [&] {
    ByteBuffer card = lower_string(cardId);
    std::uint64_t self = cloneHandle();
    return lift<CardStatus>(call(can_fail, tessalo_apple_fn_method_engine_status, self, card, nowMs));
  });
}

}  // namespace tessalo
