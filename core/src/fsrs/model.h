// The FSRS-6 memory model: inference over a checked parameter list of 21 values. Immutable after
// construction, so one model may be read from several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "expected.h"
#include "fsrs/error.h"
#include "fsrs/kept_weights.h"
#include "fsrs/weights.h"

namespace tessalo::core::fsrs {

const Parameters& default_parameters();

// The 21 parameters a list stands for: empty gives the defaults; 17 values (FSRS-4.5) and 19
// values (FSRS-5) are converted; 21 are taken as they are. Any other length, or a value that is
// not finite, gives InvalidParameters. The result is clipped into the parameter bounds.
Expected<Parameters, ErrorKind> checked_parameters(std::span<const float> parameters);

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
  // Null for a rating outside 1..4.
  const ItemState* for_rating(int rating) const;
};

class Model {
 public:
  // Empty = the default parameters. Lengths and values the model does not accept give
  // InvalidParameters.
  static Expected<Model, ErrorKind> create(std::span<const float> parameters);
  // The same, quicker for the retention its owner will ask about.
  static Expected<Model, ErrorKind> create(std::span<const float> parameters, float usual_retention);

  // InvalidInput when the current state or an outcome is not finite.
  Expected<NextStates, ErrorKind> next_states(std::optional<MemoryState> current,
                                              float desired_retention,
                                              std::uint32_t days_elapsed) const;
  // The outcome of one rating (1..4) alone: what next_states gives for it, at a quarter of the
  // cost. InvalidInput also for a rating outside 1..4.
  Expected<ItemState, ErrorKind> next_state(std::optional<MemoryState> current,
                                            float desired_retention, std::uint32_t days_elapsed,
                                            int rating) const;
  // The interval, in days, after which recall falls to the desired retention.
  float next_interval(float stability, float desired_retention) const;
  // The memory state an SM-2 card with this ease and interval most likely has; InvalidInput when
  // it is not finite (a retention of 1, for one).
  Expected<MemoryState, ErrorKind> memory_state_from_sm2(float ease_factor, float interval_days,
                                                         float sm2_retention) const;

  const Parameters& parameters() const { return w_.values(); }

 private:
  Model(const Parameters& w, float usual_retention) : w_(w, usual_retention) {}
  // The outcome of the memory state an answer leads to; InvalidInput when it is not finite.
  Expected<ItemState, ErrorKind> item_state(const Memory<float>& next, float desired_retention) const;
  KeptWeights w_;
};

}  // namespace tessalo::core::fsrs
