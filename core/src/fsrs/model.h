// The FSRS-6 memory model: inference over a checked parameter list of 21 values. Immutable after
// construction, so one model may be read from several threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "expected.h"
#include "fsrs/error.h"

namespace tessalo::core::fsrs {

inline constexpr std::size_t parameter_count = 21;
using Parameters = std::array<float, parameter_count>;

const Parameters& default_parameters();

struct MemoryState {
  float stability = 0;
  float difficulty = 0;
  friend bool operator==(const MemoryState&, const MemoryState&) = default;
};

// One outcome of an answer: the memory state it leads to and the interval (in days, unrounded)
// that reaches the desired retention from there.
struct ItemState {
  MemoryState memory;
  float interval = 0;
};

// The outcomes of the four ratings, in rating order (Again, Hard, Good, Easy).
struct NextStates {
  ItemState again, hard, good, easy;
  const ItemState& for_rating(int rating) const;  // 1..4
};

class Model {
 public:
  // Empty = the default parameters. Lengths and values the model does not accept give
  // InvalidParameters.
  static Expected<Model, ErrorKind> create(std::span<const float> parameters);

  Expected<NextStates, ErrorKind> next_states(std::optional<MemoryState> current,
                                              float desired_retention,
                                              std::uint32_t days_elapsed) const;
  // The interval, in days, after which recall falls to the desired retention.
  float next_interval(float stability, float desired_retention) const;
  Expected<MemoryState, ErrorKind> memory_state_from_sm2(float ease_factor, float interval_days,
                                                         float sm2_retention) const;

  const Parameters& parameters() const { return w_; }

 private:
  explicit Model(const Parameters& w) : w_(w) {}
  Parameters w_;
};

}  // namespace tessalo::core::fsrs
