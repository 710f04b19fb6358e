#include "tessalo/engine.h"

#include "binding.h"

namespace tessalo {

EngineHandle& EngineHandle::operator=(EngineHandle&& other) noexcept {
  if (this != &other) {
    EngineHandle released(std::move(*this));
    handle_ = std::exchange(other.handle_, 0);
    free_ = other.free_;
  }
  return *this;
}

EngineHandle::~EngineHandle() {
  if (handle_ == 0) return;
  infallible([&] { call(cannot_fail, free_, handle_); });
}

Engine::Engine(std::uint64_t handle) : EngineHandle(handle, tessalo_apple_fn_free_engine) {}

Engine::Engine(float desiredRetention, std::int64_t dayStartOffsetMin,
               const std::optional<std::vector<float>>& parameters)
    : Engine(call(can_fail, tessalo_apple_fn_constructor_engine_new, desiredRetention,
                  dayStartOffsetMin, lower(parameters))) {}

Engine Engine::fromHandle(std::uint64_t handle) { return Engine(handle); }

Engine Engine::noHandle() { return Engine(std::uint64_t{0}); }

std::uint64_t Engine::cloneHandle() const {
  return infallible([&] { return call(cannot_fail, tessalo_apple_fn_clone_engine, handle_); });
}

Review Engine::answer(const std::string& cardId, std::uint8_t rating, std::uint32_t durationMs,
                      const std::string& deviceId, std::int64_t atMs) const {
  std::uint64_t self = cloneHandle();
  ByteBuffer card = lower_string(cardId);
  ByteBuffer device = lower_string(deviceId);
  return lift<Review>(call(can_fail, tessalo_apple_fn_method_engine_answer, self, card, rating,
                           durationMs, device, atMs));
}

std::uint32_t Engine::count() const {
  return infallible([&] { return call(cannot_fail, tessalo_apple_fn_method_engine_count, cloneHandle()); });
}

DeckGlance Engine::deckGlance(const std::vector<std::string>& cardIds) const {
  return infallible([&] {
    std::uint64_t self = cloneHandle();
    return lift<DeckGlance>(call(cannot_fail, tessalo_apple_fn_method_engine_deck_glance, self, lower(cardIds)));
  });
}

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
  return infallible([&] {
    std::uint64_t self = cloneHandle();
    return lift<std::vector<std::optional<std::uint32_t>>>(
        call(cannot_fail, tessalo_apple_fn_method_engine_intervals_after, self, lower(keys)));
  });
}

std::optional<std::int64_t> Engine::latestAtMs() const {
  return infallible([&] {
    return lift<std::optional<std::int64_t>>(
        call(cannot_fail, tessalo_apple_fn_method_engine_latest_at_ms, cloneHandle()));
  });
}

std::uint32_t Engine::loadSeeds(const std::vector<Seed>& seeds) const {
  return infallible([&] {
    std::uint64_t self = cloneHandle();
    return call(cannot_fail, tessalo_apple_fn_method_engine_load_seeds, self, lower(seeds));
  });
}

std::uint32_t Engine::merge(const std::vector<Review>& events) const {
  return infallible([&] {
    std::uint64_t self = cloneHandle();
    return call(cannot_fail, tessalo_apple_fn_method_engine_merge, self, lower(events));
  });
}

std::vector<CardStatus> Engine::queue(const std::vector<StudyCard>& cards, std::int64_t nowMs,
                                      std::optional<std::uint32_t> newLimit) const {
  return infallible([&] {
    std::uint64_t self = cloneHandle();
    ByteBuffer cardsArg = lower(cards);
    ByteBuffer limitArg = lower(newLimit);
    return lift<std::vector<CardStatus>>(
        call(cannot_fail, tessalo_apple_fn_method_engine_queue, self, cardsArg, nowMs, limitArg));
  });
}

std::vector<CardStatus> Engine::queueGroups(const std::vector<PriorityGroup>& groups,
                                            std::int64_t nowMs) const {
  return infallible([&] {
    std::uint64_t self = cloneHandle();
    return lift<std::vector<CardStatus>>(
        call(cannot_fail, tessalo_apple_fn_method_engine_queue_groups, self, lower(groups), nowMs));
  });
}

SessionStep Engine::sessionNext(const std::vector<StudyCard>& first,
                                const std::vector<SessionAnswer>& answers,
                                std::int64_t startedMs) const {
  return infallible([&] {
    std::uint64_t self = cloneHandle();
    ByteBuffer firstArg = lower(first);
    ByteBuffer answersArg = lower(answers);
    return lift<SessionStep>(call(cannot_fail, tessalo_apple_fn_method_engine_session_next, self,
                                  firstArg, answersArg, startedMs));
  });
}

CardStatus Engine::status(const std::string& cardId, std::int64_t nowMs) const {
  std::uint64_t self = cloneHandle();
  ByteBuffer card = lower_string(cardId);
  return lift<CardStatus>(call(can_fail, tessalo_apple_fn_method_engine_status, self, card, nowMs));
}

}  // namespace tessalo
