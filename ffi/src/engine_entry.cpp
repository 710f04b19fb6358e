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
namespace wire = tessalo::wire;
namespace api = tessalo::core::api;

namespace tessalo::core {

namespace {

// A status member as Engine::Status holds it, for each kind the table gives it.
template <class Kind>
struct StatusMember {
  using type = Kind;
};
// The table declares a card id as std::string, but Engine::Status holds it as a Uuid. The
// static_assert in the write macro checks the member against this mapped type.
template <>
struct StatusMember<std::string> {
  using type = Uuid;
};
// Where the table declares an optional list of u32, the status holds an optional fixed array of
// four day counts.
template <>
struct StatusMember<std::optional<std::vector<std::uint32_t>>> {
  using type = std::optional<std::array<std::uint32_t, 4>>;
};

// Members whose stored type is the table's kind itself are written with the ordinary wire codec.
template <class T>
void write_status_member(wire::Writer& w, const T& value) {
  wire::write(w, value);
}
// The Uuid is written as a string view of its text form, so its encoding is the one the string
// declared in the table would get.
void write_status_member(wire::Writer& w, const Uuid& id) {
  std::array<char, Uuid::text_size> text;
  id.write_text(text.data());
  wire::write(w, std::string_view(text.data(), text.size()));
}
// These are the bytes an optional list would produce: a tag of 0 or 1, then, when present, a count
// of 4 and the four day values in order.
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
// Each table row expands to a type check and then a write, in table order. The output therefore
// follows the table's member order, not the order in which Engine::Status declares them.
void write(wire::Writer& w, const Engine::Status& value) {
  using namespace wire::kinds;
  TESSALO_CARD_STATUS(TESSALO_FFI_WRITE_STATUS_)
}
#undef TESSALO_FFI_WRITE_STATUS_

}  // namespace tessalo::core

namespace tessalo::core::api {

// The view is reset first so that a tag of 0 leaves it empty. A set tag reads the text in place
// through the string_view overload, which makes the UTF-8 check.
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
// In the table, string members must be views and opt_string members must be optional views, while
// the rest keep their kind. These views point into the argument buffer, so a card must not outlive
// it.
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
  // The count is read before any item, and the loop below reads exactly that many.
  const std::size_t count = r.count();
  // Every item takes at least one byte, so the buffer bounds what a hostile count can reserve.
  value.items.reserve(std::min(count, r.remaining()));
  // Each view is appended first and then filled in place by read_field, which checks its text.
  for (std::size_t i = 0; i < count; ++i) api::read_field(r, value.items.emplace_back());
}

// Constructing this takes over the handle's reference for the call and panics if the handle is not
// a live Engine. Because entry points declare it after their ArgumentBuffers, it is released
// before them.
struct EngineCall : TakenReference {
  explicit EngineCall(uint64_t handle) : TakenReference(handle, ObjectKind::engine) {}
  Engine* operator->() const { return &as<Engine>(); }
};

// A merge's answers read where they lie in the argument buffer, part by part on the engine's
// threads. One pass first finds where every part begins, checking the layout as lifting would;
// the texts are checked as each part is read.
class EncodedReviews final : public tessalo::core::ReviewParts {
 public:
  // The layout pass runs here. Any LiftError goes to fail(), which always throws, so a constructed
  // object always holds valid part offsets.
  EncodedReviews(const ArgumentBuffer& buffer, const char* name) : buffer_(buffer), name_(name) {
    try {
      find_parts();
    } catch (const LiftError&) {
      fail();
    }
  }

  std::size_t size() const override { return size_; }
  // starts_ holds one offset per part plus the end offset. With no answers it holds just the end,
  // which gives 0 parts.
  std::size_t parts() const override { return starts_.size() - 1; }
  // The index of a part's first answer, clamped so that part == parts() yields size_. Example:
  // with 20000 answers there are 3 parts starting at 0, 8192 and 16384, and first_of(3) =
  // min(20000, 24576) = 20000.
  std::size_t first_of(std::size_t part) const override { return std::min(size_, part * per_part); }
  // This returns false instead of throwing when a text fails, because it runs on the engine's
  // threads. The entry point calls fail() when merge gives no result.
  bool read(std::size_t part, const std::function<void(const api::ReviewText&)>& take) const override {
    // The reader sees only this part's bytes. The layout has already been checked, so here only a
    // text check can fail.
    wire::Reader<ArgumentPolicy> r(buffer_.bytes().subspan(starts_[part], starts_[part + 1] - starts_[part]));
    try {
      for (std::size_t i = first_of(part); i < first_of(part + 1); ++i) {
        api::ReviewText answer;
        api::read(r, answer);
        take(answer);
      }
    } catch (const LiftError&) {
      return false;
    }
    return true;
  }

  // Fails the call as lifting the whole argument at once would: with the first fault in the
  // buffer, be it in its layout or in a text.
  [[noreturn]] void fail() const {
    (void)lift<std::vector<api::ReviewText>>(buffer_, name_);
    // Lifting the whole buffer throws a panic naming the first fault. This generic reason is
    // reached only if that lift unexpectedly succeeds.
    argument_failed(name_, "the answers could not be read");
  }

 private:
  // The number of answers in each part.
  static constexpr std::size_t per_part = 8192;

  // This records the offset before every 8192nd answer and steps over each answer, checking its
  // layout but not its texts. It then records the end offset. Example: 3 answers give starts_ =
  // {offset just past the count, end}.
  void find_parts() {
    const std::span<const std::uint8_t> bytes = buffer_.bytes();
    wire::Reader<ArgumentPolicy> r(bytes);
    size_ = r.count();
    // One slot for each started part and one for the end offset.
    starts_.reserve(size_ / per_part + 2);
    for (std::size_t i = 0; i < size_; ++i) {
      if (i % per_part == 0) starts_.push_back(bytes.size() - r.remaining());
      api::skip_review(r);
    }
    starts_.push_back(bytes.size() - r.remaining());
    // finish refuses any bytes left after the last answer, as a full lift would.
    r.finish();
  }

  // Only a reference is kept, so the ArgumentBuffer must outlive this object; merge declares it
  // first.
  const ArgumentBuffer& buffer_;
  const char* name_;
  std::size_t size_ = 0;
  std::vector<std::size_t> starts_;  // where each part begins, then where the last one ends
};

}  // namespace

// Returns the same handle, which now carries one more reference.
uint64_t tessalo_apple_fn_clone_engine(uint64_t handle, CallStatus* status) {
  return clone_entry(handle, ObjectKind::engine, status);
}

void tessalo_apple_fn_free_engine(uint64_t handle, CallStatus* status) {
  free_entry(handle, ObjectKind::engine, status);
}

// The parameters argument is an optional list of floats. An EngineError from create becomes status
// 1, and the new handle starts with one reference.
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
    // The argument buffers are declared before EngineCall so that their destructors free them even
    // when the handle is refused.
    ArgumentBuffer card_id_arg(card_id), device_id_arg(device_id);
    EngineCall engine(handle);
    // Arguments are lifted left to right, so the panic names the first faulty one.
    std::string card = lift_string(card_id_arg, "card_id");
    std::string device = lift_string(device_id_arg, "device_id");
    // unwrap turns an EngineError into status 1 carrying the encoded error.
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
    // These views point into card_ids_arg, which is declared earlier and so destroyed after them.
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
    // A layout fault in the events fails the call here, before merge starts.
    const EncodedReviews answers(events_arg, "events");
    const std::optional<uint32_t> added = engine->merge(answers);
    // fail() reports the first fault in the buffer, matching what lifting the whole argument would
    // report.
    if (!added) answers.fail();
    return *added;
  });
}

ByteBuffer tessalo_apple_fn_method_engine_queue(uint64_t handle, ByteBuffer cards, int64_t now_ms,
                                                ByteBuffer new_limit, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer cards_arg(cards), new_limit_arg(new_limit);
    EngineCall engine(handle);
    // Each card's texts are views into cards_arg, which outlives this list because it was declared
    // first.
    const auto list = lift<std::vector<api::StudyCardText>>(cards_arg, "cards");
    // new_limit arrives as an encoded optional, not a plain integer.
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
    // The card id is the whole buffer as raw UTF-8, and a missing or failed status becomes status
    // 1 through unwrap.
    return lower(unwrap(engine->status(lift_string(card_id_arg, "card_id"), now_ms)));
  });
}
