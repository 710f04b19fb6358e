// Parameter fitting: turns a review log into training items and fits the FSRS model's parameters
// to them. Reads only the log and configuration it is given, so it can run on a copy of the log
// on any thread; it never throws and never ends the program.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "expected.h"
#include "fsrs/error.h"
#include "fsrs/item.h"
#include "fsrs/weights.h"
#include "log.h"
#include "schedule.h"

namespace tessalo::core::optimize {

// Below these, a log is too short to fit: events in the log, then training items.
inline constexpr std::uint64_t min_events = 400;
inline constexpr std::uint64_t min_items = 200;

struct TrainingSet {
  // Card by card in the order of ReviewLog::card_ids; within a card, by the item's last answer.
  std::vector<fsrs::TrainingItem> items;
  // One per item: the position of its card in ReviewLog::card_ids, counted from 0.
  std::vector<std::int64_t> card_numbers;
  // Cards with two or more answers.
  std::uint64_t cards_used = 0;
};

// Every prefix, two answers long or longer, of every card's answers. Only the configuration's
// day_start_offset_min is read. Items whose answers all fall on one study day are kept here (and
// count towards min_items); the trainer leaves them out, since they say nothing about
// forgetting.
TrainingSet training_set(const ReviewLog& log, const SchedulerConfig& config);

struct Training {
  std::vector<float> parameters;
  std::uint64_t events = 0;
  std::uint64_t cards_used = 0;
  friend bool operator==(const Training&, const Training&) = default;
};

struct NotEnough {
  std::uint64_t have = 0;
  std::uint64_t need = 0;
  friend bool operator==(const NotEnough&, const NotEnough&) = default;
};

struct Failed {
  std::string message;  // the name of the model's error kind
  friend bool operator==(const Failed&, const Failed&) = default;
};

using Outcome = std::variant<Training, NotEnough, Failed>;

// The model's parameter training, as fitting calls it: items and their card numbers in.
using ParameterTraining = std::function<Expected<fsrs::Parameters, fsrs::ErrorKind>(
    std::span<const fsrs::TrainingItem>, std::span<const std::int64_t>)>;

Outcome train(const ReviewLog& log, const SchedulerConfig& config);
// The same with another training in place of the model's (tests watch what it is handed).
Outcome train(const ReviewLog& log, const SchedulerConfig& config,
              const ParameterTraining& training);

}  // namespace tessalo::core::optimize
