// Reads the simulated review logs that bench/fit/generate.mjs writes: a header line, then one
// answer per line as card,at_ms,rating. Shared by the fitting test and the fitting benchmark.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "event.h"
#include "log.h"
#include "uuid.h"

namespace tessalo::testing {

inline std::optional<core::ReviewLog> read_review_csv(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  if (!file || !std::getline(file, line)) return std::nullopt;
  core::ReviewLog log;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string card, at_ms, rating;
    if (!std::getline(fields, card, ',') || !std::getline(fields, at_ms, ',') ||
        !std::getline(fields, rating)) {
      return std::nullopt;
    }
    auto id = core::Uuid::parse(card);
    auto value = core::rating_from_byte(std::stoll(rating));
    if (!id || !value) return std::nullopt;
    log.append(core::ReviewEvent::make(*id, std::stoll(at_ms), *value, 0, core::Uuid::nil()));
  }
  return log;
}

}  // namespace tessalo::testing
