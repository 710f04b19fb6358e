// Entry points of the Engine object: each takes over its argument buffers and its handle's
// reference, reads the arguments left to right, calls the engine and encodes the result.
#pragma GCC visibility push(default)
#include "tessalo_engine.h"
#pragma GCC visibility pop

#include "handles.h"
#include "records.h"
#include "serve.h"

using namespace tessalo::ffi;
using tessalo::core::Engine;
namespace api = tessalo::core::api;

namespace {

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
    auto ids = lift<std::vector<std::string>>(card_ids_arg, "card_ids");
    return lower(engine->deck_glance(ids));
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
    auto list = lift<std::vector<api::StudyCard>>(cards_arg, "cards");
    auto limit = lift<std::optional<uint32_t>>(new_limit_arg, "new_limit");
    return lower(engine->queue(list, now_ms, limit));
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
