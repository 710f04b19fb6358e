#include "fsrs/train.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <vector>

#include "fsrs/bounds.h"
#include "fsrs/initial_stability.h"
#include "fsrs/loss.h"
#include "fsrs/optimiser.h"
#include "fsrs/screening.h"
#include "fsrs/tape.h"
#include "work_pool.h"

namespace tessalo::core::fsrs {
namespace {

constexpr std::size_t epochs = 5;
constexpr std::size_t batch_size = 512;
constexpr std::uint64_t shuffle_seed = 2023;
constexpr double initial_learning_rate = 0.04;
constexpr std::size_t longest_item = 256;
// Below these, the data cannot support a fit of everything (or of anything).
constexpr std::size_t min_items_for_initial = 8;
constexpr std::size_t min_items_for_full = 64;
constexpr std::size_t relearning_steps = 1;
// Items per task: fixed, so the sums (and the result) do not depend on the thread count. Loss
// tasks are longer so that fewer of a card's items start again from its first answer.
constexpr std::size_t gradient_items_per_task = 16;
constexpr std::size_t loss_items_per_task = 512;

// How far each parameter typically lies from its default across learners; the penalty on moving
// a parameter is scaled by it, so no parameter is favoured by its units.
constexpr std::array<double, parameter_count> typical_spread = {
    6.43, 9.66, 17.58, 27.85, 0.57, 0.28, 0.6,  0.12, 0.39, 0.18, 0.33,
    0.3,  0.09, 0.16,  0.57,  0.25, 1.03, 0.31, 0.32, 0.14, 0.27,
};
constexpr double penalty_weight = 1.0;

// A tape on a cache line of its own: its vectors' bookkeeping changes with every operation.
struct alignas(64) ThreadTape {
  Tape tape;
};

struct WeightedItem {
  const TrainingItem* item;
  float weight;
};

bool well_formed(const TrainingItem& item) {
  return item.size() >= 2 && std::all_of(item.begin(), item.end(), [](const TrainingReview& r) {
           return r.rating >= 1 && r.rating <= 4;
         });
}

double average_recall(std::span<const TrainingItem* const> items) {
  if (items.empty()) return 0;
  std::size_t recalls = 0;
  for (const TrainingItem* item : items) recalls += recalled(item->back()) ? 1 : 0;
  return static_cast<double>(recalls) / static_cast<double>(items.size());
}

// Later items weigh more (the caller's order is taken as time order), from 1/4 up to 1.
std::vector<WeightedItem> recency_weighted(std::span<const TrainingItem* const> items) {
  std::vector<WeightedItem> weighted;
  weighted.reserve(items.size());
  const float last = std::max(static_cast<float>(items.size()) - 1.0f, 1.0f);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float position = static_cast<float>(i) / last;
    if (items[i]->size() > longest_item) continue;
    weighted.push_back({items[i], 0.25f + 0.75f * position * position * position});
  }
  return weighted;
}

// The penalty for moving away from where training started, over `share` of all items.
double penalty(const Parameters& w, const Parameters& start, double share) {
  double sum = 0;
  for (std::size_t i = 0; i < parameter_count; ++i) {
    const double delta = static_cast<double>(w[i]) - start[i];
    sum += delta * delta / (typical_spread[i] * typical_spread[i]);
  }
  return sum * penalty_weight * share;
}

void add_penalty_gradient(const Parameters& w, const Parameters& start, double share,
                          Gradient& gradient) {
  for (std::size_t i = 0; i < parameter_count; ++i) {
    const double delta = static_cast<double>(w[i]) - start[i];
    gradient[i] += 2 * delta / (typical_spread[i] * typical_spread[i]) * penalty_weight * share;
  }
}

// Adds the weighted loss gradient of each item to `gradient`. (Flattened: inlining the formulas
// into the loop roughly halves the time of training.)
[[gnu::flatten]] void accumulate_gradient(const Parameters& parameters,
                                          std::span<const WeightedItem> items, Tape& tape,
                                          Gradient& gradient) {
  const Weights<Tracked> w = tape.start(parameters);
  Gradient sum{};  // local, so that tasks on other threads do not share its cache lines
  for (const auto& [item, weight] : items) {
    tape.rewind();
    const Tracked recall = predicted_recall(w, std::span(*item));
    const double by_recall = cross_entropy(recall.value(), recalled(item->back())).by_recall;
    tape.add_gradient(recall, by_recall * weight, sum);
  }
  gradient = sum;
}

// True when `next` is `previous` with one more answer: the next item of the same card.
bool extends(const TrainingItem& previous, const TrainingItem& next) {
  return next.size() == previous.size() + 1 &&
         std::equal(previous.begin(), previous.end(), next.begin());
}

// The weighted loss of the items. A card's items follow one another in the caller's order, each
// one answer longer, so each item's memory state is the previous item's advanced by one answer.
[[gnu::flatten]] double summed_loss(const Weights<float>& w, std::span<const WeightedItem> items) {
  double sum = 0;
  const TrainingItem* previous = nullptr;
  Memory<float> memory{};
  for (const auto& [item, weight] : items) {
    if (previous != nullptr && extends(*previous, *item)) {
      memory = memory_after(w, &memory, previous->back());
    } else {
      memory = memory_before_last(w, std::span(*item));
    }
    previous = item;
    const float recall = recall_at(w, memory, item->back());
    sum += cross_entropy(recall, recalled(item->back())).loss * weight;
  }
  return sum;
}

std::size_t task_count(std::size_t items, std::size_t per_task) {
  return (items + per_task - 1) / per_task;
}

std::span<const WeightedItem> task_items(std::span<const WeightedItem> items, std::size_t task,
                                         std::size_t per_task) {
  const std::size_t begin = task * per_task;
  return items.subspan(begin, std::min(per_task, items.size() - begin));
}

class Trainer {
 public:
  Trainer(std::vector<WeightedItem> items, const Parameters& start, std::size_t threads)
      : items_(items),
        in_given_order_(std::move(items)),
        start_(start),
        pool_(threads) {
    tapes_.resize(pool_.threads());
    // Items of one length share a batch as far as possible; the order of batches is shuffled.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const WeightedItem& a, const WeightedItem& b) {
                       return a.item->size() < b.item->size();
                     });
  }

  Parameters run() {
    const std::size_t total = items_.size();
    const std::size_t batches = (total + batch_size - 1) / batch_size;
    CosineSchedule schedule(initial_learning_rate, (total / batch_size + 1) * epochs);
    std::mt19937_64 random(shuffle_seed);
    std::vector<std::size_t> order(batches);
    for (std::size_t i = 0; i < batches; ++i) order[i] = i;

    Parameters w = start_;
    Parameters best = w;
    double best_loss = std::numeric_limits<double>::infinity();
    Adam adam;
    for (std::size_t epoch = 0; epoch < epochs; ++epoch) {
      shuffle(order, random);
      for (std::size_t batch : order) {
        const auto items = std::span(items_).subspan(
            batch * batch_size, std::min(batch_size, total - batch * batch_size));
        Gradient gradient = batch_gradient(w, items);
        add_penalty_gradient(w, start_, share(items.size()), gradient);
        adam.step(schedule.next(), w, gradient);
        w = clip_parameters(w, relearning_steps);
      }
      const double loss = mean_loss(w);
      if (loss < best_loss) {
        best_loss = loss;
        best = w;
      }
    }
    return best;
  }

 private:
  double share(std::size_t items) const {
    return static_cast<double>(items) / static_cast<double>(items_.size());
  }

  // Fisher-Yates with our own index draws: std::shuffle's sequence differs between libraries.
  static void shuffle(std::vector<std::size_t>& order, std::mt19937_64& random) {
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random() % i]);
  }

  Gradient batch_gradient(const Parameters& w, std::span<const WeightedItem> items) {
    // The task holds its own copy of the parameters: a repeated run may outlast this call.
    const auto parts = pool_.run<Gradient>(
        task_count(items.size(), gradient_items_per_task),
        [this, w, items](std::size_t task, std::size_t worker) {
          Gradient part{};
          accumulate_gradient(w, task_items(items, task, gradient_items_per_task),
                              tapes_[worker].tape, part);
          return part;
        });
    Gradient sum{};
    for (const auto& part : parts) {
      for (std::size_t i = 0; i < parameter_count; ++i) sum[i] += part[i];
    }
    return sum;
  }

  // The loss over all items with the penalty, per item: what picks the best epoch.
  double mean_loss(const Parameters& w) {
    const Weights<float> weights(w);
    const std::span<const WeightedItem> items = in_given_order_;
    const auto parts = pool_.run<double>(
        task_count(items.size(), loss_items_per_task),
        [weights, items](std::size_t task, std::size_t) {
          return summed_loss(weights, task_items(items, task, loss_items_per_task));
        });
    double sum = 0;
    for (double part : parts) sum += part;
    return (sum + penalty(w, start_, 1.0)) / static_cast<double>(items_.size());
  }

  std::vector<WeightedItem> items_;  // by length, for batches
  std::vector<WeightedItem> in_given_order_;
  Parameters start_;
  std::vector<ThreadTape> tapes_;  // one per thread of the pool
  // Last, so that it goes first: its threads may still be repeating a task that reads the rest.
  WorkPool pool_;
};

bool all_finite(const Parameters& w) {
  return std::all_of(w.begin(), w.end(), [](float v) { return std::isfinite(v); });
}

Expected<Parameters, ErrorKind> train_checked(std::span<const TrainingItem> items,
                                              const TrainingOptions& options) {
  std::vector<const TrainingItem*> usable;
  usable.reserve(items.size());
  for (const auto& item : items) {
    if (long_term_review_count(item) > 0) usable.push_back(&item);
  }
  ScreenedItems screened = screen_items(usable);
  const double recall = average_recall(screened.training);
  if (screened.training.size() < min_items_for_initial) return default_parameter_values;

  auto initial = fit_initial_stabilities(screened.initialization, recall);
  if (!initial) return Unexpected(initial.error());
  Parameters start = default_parameter_values;
  std::copy(initial->stabilities.begin(), initial->stabilities.end(), start.begin());
  if (screened.training.size() == screened.initialization.size() ||
      screened.training.size() < min_items_for_full) {
    return start;
  }

  auto weighted = recency_weighted(screened.training);
  if (weighted.empty()) return start;
  Parameters fitted = Trainer(std::move(weighted), start, options.threads).run();
  if (!all_finite(fitted)) return Unexpected(ErrorKind::InvalidInput);

  std::array<std::optional<float>, 4> fitted_initial;
  for (std::size_t i = 0; i < 4; ++i) fitted_initial[i] = fitted[i];
  auto smoothed = smooth_and_fill(fitted_initial, initial->counts);
  if (!smoothed) return Unexpected(smoothed.error());
  std::copy(smoothed->begin(), smoothed->end(), fitted.begin());
  return fitted;
}

}  // namespace

Expected<Parameters, ErrorKind> train(std::span<const TrainingItem> items,
                                      std::span<const std::int64_t> card_ids,
                                      const TrainingOptions& options) {
  if (!card_ids.empty() && card_ids.size() != items.size()) {
    return Unexpected(ErrorKind::InvalidInput);
  }
  if (!std::all_of(items.begin(), items.end(), well_formed)) {
    return Unexpected(ErrorKind::InvalidInput);
  }
  try {
    return train_checked(items, options);
  } catch (const std::bad_alloc&) {
    // A log too large for memory is refused like any other input the training cannot take.
    return Unexpected(ErrorKind::InvalidInput);
  }
}

}  // namespace tessalo::core::fsrs
