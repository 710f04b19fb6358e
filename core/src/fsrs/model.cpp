/*
 * Turns a raw parameter list into a checked one and runs the memory model on it. create converts
 * and validates the list, then builds a Model whose KeptWeights hold values worked out in advance.
 * next_states and next_state take the next memory from the current one, or the first answer's
 * memory when there is none, and pass it through item_state, which rejects non-finite results and
 * adds the interval for the desired retention. memory_state_from_sm2 maps an SM-2 ease and
 * interval onto a stability and difficulty.
 */
#include "fsrs/model.h"

#include <algorithm>
#include <cmath>

#include "fsrs/bounds.h"
#include "fsrs/formulas.h"

namespace tessalo::core::fsrs {
namespace {

constexpr float fsrs5_decay = 0.5f;

// Earlier model versions had fewer parameters; their lists map onto the current ones.
std::optional<Parameters> filled_parameters(std::span<const float> given) {
  Parameters w{};
  switch (given.size()) {
    case 0:
      return default_parameters();
    case 17:
      // FSRS-4.5 lists: initial difficulty was linear in the rating and the difficulty step was
      // half a point smaller; there was no short-term term and the decay was 0.5.
      std::copy(given.begin(), given.end(), w.begin());
      // The new w[4] is given[4] + 2 * given[5]; e.g. 5 and 1 give 7.
      w[4] = std::fma(given[5], 2.0f, given[4]);
      // E.g. given[5] = 1 gives log(4) / 3, about 0.462.
      w[5] = std::log(std::fma(given[5], 3.0f, 1.0f)) / 3.0f;
      w[6] = given[6] + 0.5f;
      // The three short-term weights are zeroed.
      w[17] = w[18] = w[19] = 0.0f;
      w[20] = fsrs5_decay;
      return w;
    case 19:
      std::copy(given.begin(), given.end(), w.begin());
      w[19] = 0.0f;
      w[20] = fsrs5_decay;
      return w;
    case parameter_count:
      std::copy(given.begin(), given.end(), w.begin());
      return w;
    default:
      // Any other length becomes InvalidParameters in checked_parameters.
      return std::nullopt;
  }
}

bool is_finite(const MemoryState& m) {
  return std::isfinite(m.stability) && std::isfinite(m.difficulty);
}

}  // namespace

const Parameters& default_parameters() { return default_parameter_values; }

Expected<Parameters, ErrorKind> checked_parameters(std::span<const float> parameters) {
  auto filled = filled_parameters(parameters);
  if (!filled) return Unexpected(ErrorKind::InvalidParameters);
  // Finiteness is checked after conversion, so a conversion that yields NaN, such as the log of a
  // non-positive value, is rejected as well.
  if (!std::all_of(filled->begin(), filled->end(), [](float v) { return std::isfinite(v); })) {
    return Unexpected(ErrorKind::InvalidParameters);
  }
  return clip_parameters(*filled, 0);
}

const ItemState* NextStates::for_rating(int rating) const {
  switch (rating) {
    case 1: return &again;
    case 2: return &hard;
    case 3: return &good;
    case 4: return &easy;
    default: return nullptr;
  }
}

Expected<Model, ErrorKind> Model::create(std::span<const float> parameters) {
  // 0.9 is the retention whose factor KeptWeights works out in advance when the caller names none.
  constexpr float usual_retention = 0.9f;
  return create(parameters, usual_retention);
}

Expected<Model, ErrorKind> Model::create(std::span<const float> parameters, float usual_retention) {
  auto checked = checked_parameters(parameters);
  if (!checked) return Unexpected(checked.error());
  return Model(*checked, usual_retention);
}

Expected<NextStates, ErrorKind> Model::next_states(std::optional<MemoryState> current,
                                                   float desired_retention,
                                                   std::uint32_t days_elapsed) const {
  NextStates states;
  // The slots are in rating order, so next[i] lands in the field of rating i + 1.
  ItemState* slots[] = {&states.again, &states.hard, &states.good, &states.easy};
  // A non-finite current state is rejected before any formula runs.
  if (current && !is_finite(*current)) return Unexpected(ErrorKind::InvalidInput);
  // What next_state gives for each rating, with what the ratings share worked out once.
  std::array<Memory<float>, 4> next;
  if (current) {
    next = next_memories(w_, Memory<float>{current->stability, current->difficulty},
                         static_cast<float>(days_elapsed));
  } else {
    // Without a state, each rating gets its first-answer memory, and days_elapsed is unused.
    for (int rating = 1; rating <= 4; ++rating) next[static_cast<std::size_t>(rating - 1)] = initial_memory(w_, rating);
  }
  for (std::size_t i = 0; i < next.size(); ++i) {
    auto outcome = item_state(next[i], desired_retention);
    // The first non-finite outcome ends the call, and no partial NextStates is returned.
    if (!outcome) return Unexpected(outcome.error());
    *slots[i] = *outcome;
  }
  return states;
}

Expected<ItemState, ErrorKind> Model::next_state(std::optional<MemoryState> current,
                                                 float desired_retention,
                                                 std::uint32_t days_elapsed, int rating) const {
  if (rating < 1 || rating > 4) return Unexpected(ErrorKind::InvalidInput);
  if (current && !is_finite(*current)) return Unexpected(ErrorKind::InvalidInput);
  Memory<float> next =
      current ? next_memory(w_, Memory<float>{current->stability, current->difficulty},
                            static_cast<float>(days_elapsed), rating)
              : initial_memory(w_, rating);
  return item_state(next, desired_retention);
}

Expected<ItemState, ErrorKind> Model::item_state(const Memory<float>& next,
                                                 float desired_retention) const {
  MemoryState memory{next.stability, next.difficulty};
  if (!is_finite(memory)) return Unexpected(ErrorKind::InvalidInput);
  return ItemState{memory, next_interval(memory.stability, desired_retention)};
}

float Model::next_interval(float stability, float desired_retention) const {
  return interval_for_retention(w_, stability, desired_retention);
}

Expected<MemoryState, ErrorKind> Model::memory_state_from_sm2(float ease_factor,
                                                              float interval_days,
                                                              float sm2_retention) const {
  // The stability that gives the SM-2 interval at SM-2's retention, and the difficulty at which
  // a successful review would grow that stability by the SM-2 ease. fmax, not max: a NaN
  // interval is read as the shortest one, not passed on.
  const float factor = forgetting_factor(w_);
  // This inverts the forgetting curve: recall at interval_days equals sm2_retention when stability
  // = interval * factor / (retention^(-1/decay) - 1).
  const float stability = std::fmax(interval_days, stability_min) * factor /
                          (std::pow(sm2_retention, 1.0f / -w_.decay()) - 1.0f);
  const float growth_per_difficulty =
      std::exp(w_.recall_scale()) * std::pow(stability, -w_.recall_stability_exponent()) *
      std::expm1((1.0f - sm2_retention) * w_.recall_retrievability_gain());
  // Solves ease - 1 = (11 - D) * growth_per_difficulty for D; e.g. an ease of 2.5 with a growth of
  // 0.3 gives 11 - 5 = 6.
  const float difficulty = 11.0f - (ease_factor - 1.0f) / growth_per_difficulty;
  // Checked on the raw values, before the difficulty is clamped.
  if (!std::isfinite(stability) || !std::isfinite(difficulty)) {
    return Unexpected(ErrorKind::InvalidInput);
  }
  return MemoryState{stability, clamp_difficulty(difficulty)};
}

}  // namespace tessalo::core::fsrs
