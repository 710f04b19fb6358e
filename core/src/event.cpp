#include "event.h"

#include <charconv>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace tessalo::core {

std::optional<Rating> rating_from_byte(std::int64_t value) {
  if (value < 1 || value > 4) return std::nullopt;
  return static_cast<Rating>(value);
}

namespace {

// A room as large as a collection's answers lies in pages of 2 MB where the system allows: each
// fresh page costs a fault, and small pages make hundreds of thousands of them.
constexpr std::size_t large_page = std::size_t{2} << 20;

void* allocate_room(std::size_t bytes) {
  if (bytes < 4 * large_page) return ::operator new(bytes);
  void* memory = std::aligned_alloc(large_page, (bytes + large_page - 1) / large_page * large_page);
  if (memory == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: without it the room works the same
#endif
  return memory;
}

}  // namespace

EventRoom::EventRoom(std::size_t capacity)
    : events_(static_cast<ReviewEvent*>(allocate_room(capacity * sizeof(ReviewEvent))), Free{capacity * sizeof(ReviewEvent)}),
      capacity_(capacity) {
  static_assert(std::is_trivially_copyable_v<ReviewEvent> && std::is_trivially_destructible_v<ReviewEvent>);
}

void EventRoom::Free::operator()(ReviewEvent* events) const {
  if (bytes < 4 * large_page) {
    ::operator delete(events);
  } else {
    std::free(events);
  }
}

const Uuid& review_event_namespace() {
  static const Uuid id = uuid_constant("74657373-616c-6f00-7265-766965770001");
  return id;
}

ReviewEventName::ReviewEventName(const Uuid& card, std::int64_t at_ms, Rating rating,
                                 const Uuid& device) {
  char* at = text_.data();
  char* const end = at + text_.size();
  card.write_text(at);
  at += Uuid::text_size;
  *at++ = '|';
  at = std::to_chars(at, end, at_ms).ptr;
  *at++ = '|';
  at = std::to_chars(at, end, static_cast<int>(rating)).ptr;
  *at++ = '|';
  device.write_text(at);
  size_ = static_cast<std::size_t>(at + Uuid::text_size - text_.data());
}

ReviewEvent ReviewEvent::make(const Uuid& card, std::int64_t at_ms, Rating rating,
                              std::uint32_t duration_ms, const Uuid& device) {
  ReviewEvent event;
  const ReviewEventName name(card, at_ms, rating, device);
  event.id = Uuid::name_based_v5(review_event_namespace(), name.text());
  event.card = card;
  event.at_ms = at_ms;
  event.device = device;
  event.duration_ms = duration_ms;
  event.rating = rating;
  return event;
}

}  // namespace tessalo::core
