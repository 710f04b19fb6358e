// KeptWeights: float weights that keep what the formulas read of the parameters alone, worked out
// once by those same formulas, so that replaying an answer computes only what depends on the card
// while its results stay bit for bit those of the plain weights. Also keeps the interval factor of
// the one retention its owner expects to ask about. Immutable after construction.
#pragma once

#include <array>
#include <cstddef>

#include "fsrs/formulas.h"
#include "fsrs/weights.h"

namespace tessalo::core::fsrs {

class KeptWeights : public Weights<float> {
 public:
  struct Kept {
    float forgetting_factor = 0;
    float recall_growth_scale = 0;
    float lapse_ceiling_divisor = 0;
    std::array<float, 4> init_difficulty{};   // by rating
    std::array<float, 4> short_term_scale{};  // by rating
    float usual_retention = 0;
    float usual_retention_factor = 0;
  };

  KeptWeights(const Parameters& w, float usual_retention) : Weights<float>(w) {
    const Weights<float>& weights = plain();
    kept_.forgetting_factor = fsrs::forgetting_factor(weights);
    kept_.recall_growth_scale = fsrs::recall_growth_scale(weights);
    kept_.lapse_ceiling_divisor = fsrs::lapse_ceiling_divisor(weights);
    for (int rating = 1; rating <= 4; ++rating) {
      kept_.init_difficulty[index(rating)] = fsrs::init_difficulty(weights, rating);
      kept_.short_term_scale[index(rating)] = fsrs::short_term_scale_of(weights, rating);
    }
    kept_.usual_retention = usual_retention;
    kept_.usual_retention_factor = fsrs::retention_factor(weights, usual_retention);
  }

  const Weights<float>& plain() const { return *this; }
  const Kept& kept() const { return kept_; }
  static bool is_rating(int rating) { return rating >= 1 && rating <= 4; }
  static std::size_t index(int rating) { return static_cast<std::size_t>(rating - 1); }

 private:
  Kept kept_;
};

// Found in place of the general formulas for KeptWeights.
inline float forgetting_factor(const KeptWeights& w) { return w.kept().forgetting_factor; }
inline float recall_growth_scale(const KeptWeights& w) { return w.kept().recall_growth_scale; }
inline float lapse_ceiling_divisor(const KeptWeights& w) { return w.kept().lapse_ceiling_divisor; }
inline float init_difficulty(const KeptWeights& w, int rating) {
  return KeptWeights::is_rating(rating) ? w.kept().init_difficulty[KeptWeights::index(rating)]
                                        : init_difficulty(w.plain(), rating);
}
inline float short_term_scale_of(const KeptWeights& w, int rating) {
  return KeptWeights::is_rating(rating) ? w.kept().short_term_scale[KeptWeights::index(rating)]
                                        : short_term_scale_of(w.plain(), rating);
}
// A NaN retention never equals the kept one, so it is worked out as before.
inline float retention_factor(const KeptWeights& w, float desired_retention) {
  return desired_retention == w.kept().usual_retention
             ? w.kept().usual_retention_factor
             : retention_factor(w.plain(), desired_retention);
}

}  // namespace tessalo::core::fsrs
