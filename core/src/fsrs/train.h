// Parameter training: fits the 21 FSRS-6 parameters to training items by minimising the
// cross-entropy of the predicted recall at each item's last answer. A pure function of its inputs:
// the same items give the same parameters, on any number of threads. It never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "expected.h"
#include "fsrs/error.h"
#include "fsrs/item.h"
#include "fsrs/weights.h"

namespace tessalo::core::fsrs {

struct TrainingOptions {
  std::size_t threads = 0;  // 0: one per core
};

// `card_ids` holds one number per item (items of one card share it), or is empty. Items need two
// or more reviews with ratings 1 to 4 (else InvalidInput). Items without a review a day or more
// after the previous answer carry nothing about forgetting and are left out. Errors:
// InvalidInput for malformed items, card numbers that do not match the items, or a fit that does
// not stay finite; NotEnoughData when no item can anchor the first answer's stabilities. Too few
// usable items give the default parameters, or only the fitted initial stabilities.
Expected<Parameters, ErrorKind> train(std::span<const TrainingItem> items,
                                      std::span<const std::int64_t> card_ids,
                                      const TrainingOptions& options = {});

}  // namespace tessalo::core::fsrs
