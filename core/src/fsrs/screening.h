// Screening of training items before fitting: items whose first long-term review falls in a rare
// or extreme (first rating, elapsed days) group are left out, since a handful of odd intervals
// would otherwise steer the initial stabilities. Pure function.
#pragma once

#include <span>
#include <vector>

#include "fsrs/item.h"

namespace tessalo::core::fsrs {

struct ScreenedItems {
  // Items with exactly one long-term review, in a group kept for fitting initial stabilities.
  std::vector<const TrainingItem*> initialization;
  // Every item whose first long-term review is in a kept group, in the order given.
  std::vector<const TrainingItem*> training;
};

// Every item must hold at least one review a day or more after the previous answer.
ScreenedItems screen_items(std::span<const TrainingItem* const> items);

}  // namespace tessalo::core::fsrs
