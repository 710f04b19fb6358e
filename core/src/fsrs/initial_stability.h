// The stabilities of a card's first answer, one per rating, fitted before the other parameters
// from how often cards were recalled at their first review a day or more later. Pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "expected.h"
#include "fsrs/error.h"
#include "fsrs/item.h"

namespace tessalo::core::fsrs {

using InitialStabilities = std::array<float, 4>;  // for Again, Hard, Good, Easy
// How many fitting items began with each rating; index 0 is unused.
using FirstRatingCounts = std::array<std::uint32_t, 5>;

struct InitialFit {
  InitialStabilities stabilities;
  FirstRatingCounts counts;
};

// Fits a stability for every first rating that the items (each with exactly one review a day or
// more after the previous answer) show, then fills the others. `average_recall` smooths small
// groups towards the overall rate. NotEnoughData when there are no items.
Expected<InitialFit, ErrorKind> fit_initial_stabilities(std::span<const TrainingItem* const> items,
                                                        double average_recall);

// Puts the ratings' stabilities in order (Again lowest) where the data disagrees, trusting the
// rating with more cards; derives ratings without cards from the others; keeps every value in the
// bounds of an initial stability. Ratings without a count are treated as absent. NotEnoughData
// when no rating is left.
Expected<InitialStabilities, ErrorKind> smooth_and_fill(
    std::array<std::optional<float>, 4> by_rating, const FirstRatingCounts& counts);

}  // namespace tessalo::core::fsrs
