// Entry points of the Engine object: each takes over its argument buffers and its handle's
// reference, reads the arguments left to right, calls the engine and encodes the result.
#pragma GCC visibility push(default)
#include "tessalo_engine.h"
#pragma GCC visibility pop

#include <algorithm>
#include <array>

#include "handles.h"
#include "records.h"
#include "serve.h"

using namespace tessalo::ffi;
using tessalo::core::Engine;
namespace api = tessalo::core::api;

namespace tessalo::core {

namespace {

// A status member as Engine::Status holds it, for each kind the table gives it.
template <class Kind>
struct StatusMember {
  using type = Kind;
};
template <>
struct StatusMember<std::string> {
  using type = Uuid;
};
template <>
struct StatusMember<std::optional<std::vector<std::uint32_t>>> {
  using type = std::optional<std::array<std::uint32_t, 4>>;
};

template <class T>
void write_status_member(wire::Writer& w, const T& value) {
  wire::write(w, value);
}
void write_status_member(wire::Writer& w, const Uuid& id) {
  const std::array<char, 36> text = id.hyphenated();
  wire::write(w, std::string_view(text.data(), text.size()));
}
void write_status_member(wire::Writer& w, const std::optional<std::array<std::uint32_t, 4>>& previews) {
  wire::write(w, static_cast<std::uint8_t>(previews ? 1 : 0));
  if (!previews) return;
  wire::write_count(w, previews->size());
  for (std::uint32_t days : *previews) wire::write(w, days);
}

}  // namespace

// Written as the CardStatus it stands for, byte for byte.
#define TESSALO_FFI_WRITE_STATUS_(kind, app, engine)                                                 \
  static_assert(std::is_same_v<decltype(value.engine), StatusMember<kind>::type>,                  \
                "member differs from the table: " #engine);                                       \
  write_status_member(w, value.engine);
void write(wire::Writer& w, const Engine::Status& value) {
  using namespace wire::kinds;
  TESSALO_CARD_STATUS(TESSALO_FFI_WRITE_STATUS_)
}
#undef TESSALO_FFI_WRITE_STATUS_

}  // namespace tessalo::core

namespace tessalo::core::api {

template <class P>
void read_field(wire::Reader<P>& r, std::optional<std::string_view>& v) {
  v.reset();
  if (r.tag()) read_field(r, v.emplace());
}

// A deck's cards are read where they lie in the argument buffer, each text checked as a lifted one.
#define TESSALO_FFI_READ_VIEW_(kind, app, engine)                                                   \
  static_assert(std::is_same_v<decltype(value.engine),                                             \
                               std::conditional_t<std::is_same_v<kind, std::string>, std::string_view, \
                                                  std::conditional_t<std::is_same_v<kind, opt_string>, \
                                                                     std::optional<std::string_view>, kind>>>, \
                "member differs from the table: " #engine);                                       \
  read_field(r, value.engine);
template <class P>
void read(wire::Reader<P>& r, StudyCardText& value) {
  TESSALO_STUDY_CARD(TESSALO_FFI_READ_VIEW_)
}
#undef TESSALO_FFI_READ_VIEW_

}  // namespace tessalo::core::api

namespace {

// A list of texts read where they lie in the argument buffer, each checked as a lifted one.
struct Texts {
  std::vector<std::string_view> items;
};

template <class P>
void read(tessalo::wire::Reader<P>& r, Texts& value) {
  const std::size_t count = r.count();
  // Every item takes at least one byte, so the buffer bounds what a hostile count can reserve.
  value.items.reserve(std::min(count, r.remaining()));
  for (std::size_t i = 0; i < count; ++i) api::read_field(r, value.items.emplace_back());
}

struct EngineCall : TakenReference {
  explicit EngineCall(uint64_t handle) : TakenReference(handle, ObjectKind::engine) {}
  Engine* operator->() const { return &as<Engine>(); }
};

}  // namespace

uint64_t tessalo_apple_fn_clone_engine(uint64_t handle, CallStatus* status) {
  return clone_entry(handle, ObjectKind::engine, status);
}

void tessalo_apple_fn_free_engine(uint64_t handle, CallStatus* status) {
  free_entry(handle, ObjectKind::engine, status);
}

uint64_t tessalo_apple_fn_constructor_engine_new(float desired_retention, int64_t day_start_offset_min,
                                                 ByteBuffer parameters, CallStatus* status) {
  return serve<uint64_t>(status, [&] {
    ArgumentBuffer parameters_arg(parameters);
    auto list = lift<std::optional<std::vector<float>>>(parameters_arg, "parameters");
    std::shared_ptr<Engine> engine = unwrap(Engine::create(desired_retention, day_start_offset_min, list));
    return adopt(ObjectKind::engine, std::move(engine));
  });
}

ByteBuffer tessalo_apple_fn_method_engine_answer(uint64_t handle, ByteBuffer card_id, uint8_t rating,
                                                 uint32_t duration_ms, ByteBuffer device_id,
                                                 int64_t at_ms, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer card_id_arg(card_id), device_id_arg(device_id);
    EngineCall engine(handle);
    std::string card = lift_string(card_id_arg, "card_id");
    std::string device = lift_string(device_id_arg, "device_id");
    return lower(unwrap(engine->answer(card, rating, duration_ms, device, at_ms)));
  });
}

uint32_t tessalo_apple_fn_method_engine_count(uint64_t handle, CallStatus* status) {
  return serve<uint32_t>(status, [&] { return EngineCall(handle)->count(); });
}

ByteBuffer tessalo_apple_fn_method_engine_deck_glance(uint64_t handle, ByteBuffer card_ids,
                                                      CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer card_ids_arg(card_ids);
    EngineCall engine(handle);
    const Texts ids = lift<Texts>(card_ids_arg, "card_ids");
    return lower(engine->deck_glance(std::span<const std::string_view>(ids.items)));
  });
}

ByteBuffer tessalo_apple_fn_method_engine_events_since(uint64_t handle, int64_t since_ms,
                                                       CallStatus* status) {
  return serve<ByteBuffer>(status, [&] { return lower(EngineCall(handle)->events_since(since_ms)); });
}

ByteBuffer tessalo_apple_fn_method_engine_fingerprint(uint64_t handle, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] { return lower_string(EngineCall(handle)->fingerprint()); });
}

ByteBuffer tessalo_apple_fn_method_engine_fit(uint64_t handle, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] { return lower(EngineCall(handle)->fit()); });
}

ByteBuffer tessalo_apple_fn_method_engine_intervals_after(uint64_t handle, ByteBuffer keys,
                                                          CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer keys_arg(keys);
    EngineCall engine(handle);
    auto list = lift<std::vector<api::EventKey>>(keys_arg, "keys");
    return lower(engine->intervals_after(list));
  });
}

ByteBuffer tessalo_apple_fn_method_engine_latest_at_ms(uint64_t handle, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] { return lower(EngineCall(handle)->latest_at_ms()); });
}

uint32_t tessalo_apple_fn_method_engine_load_seeds(uint64_t handle, ByteBuffer seeds, CallStatus* status) {
  return serve<uint32_t>(status, [&] {
    ArgumentBuffer seeds_arg(seeds);
    EngineCall engine(handle);
    return engine->load_seeds(lift<std::vector<api::Seed>>(seeds_arg, "seeds"));
  });
}

uint32_t tessalo_apple_fn_method_engine_merge(uint64_t handle, ByteBuffer events, CallStatus* status) {
  return serve<uint32_t>(status, [&] {
    ArgumentBuffer events_arg(events);
    EngineCall engine(handle);
    const auto events = lift<std::vector<api::ReviewText>>(events_arg, "events");
    return engine->merge(std::span<const api::ReviewText>(events));
  });
}

ByteBuffer tessalo_apple_fn_method_engine_queue(uint64_t handle, ByteBuffer cards, int64_t now_ms,
                                                ByteBuffer new_limit, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer cards_arg(cards), new_limit_arg(new_limit);
    EngineCall engine(handle);
    const auto list = lift<std::vector<api::StudyCardText>>(cards_arg, "cards");
    auto limit = lift<std::optional<uint32_t>>(new_limit_arg, "new_limit");
    return lower(engine->queue(std::span<const api::StudyCardText>(list), now_ms, limit));
  });
}

ByteBuffer tessalo_apple_fn_method_engine_queue_groups(uint64_t handle, ByteBuffer groups,
                                                       int64_t now_ms, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer groups_arg(groups);
    EngineCall engine(handle);
    return lower(engine->queue_groups(lift<std::vector<api::PriorityGroup>>(groups_arg, "groups"), now_ms));
  });
}

ByteBuffer tessalo_apple_fn_method_engine_session_next(uint64_t handle, ByteBuffer first,
                                                       ByteBuffer answers, int64_t started_ms,
                                                       CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer first_arg(first), answers_arg(answers);
    EngineCall engine(handle);
    auto cards = lift<std::vector<api::StudyCard>>(first_arg, "first");
    auto given = lift<std::vector<api::SessionAnswer>>(answers_arg, "answers");
    return lower(engine->session_next(cards, given, started_ms));
  });
}

ByteBuffer tessalo_apple_fn_method_engine_status(uint64_t handle, ByteBuffer card_id, int64_t now_ms,
                                                 CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer card_id_arg(card_id);
    EngineCall engine(handle);
    return lower(unwrap(engine->status(lift_string(card_id_arg, "card_id"), now_ms)));
  });
}
