// The FSRS model's error kinds. Where a reason text is needed, it is the kind's name.
#pragma once

#include <string_view>

namespace tessalo::core::fsrs {

enum class ErrorKind {
  NotEnoughData,
  Interrupted,
  InvalidParameters,
  OptimalNotFound,
  InvalidInput,
  InvalidDeckSize,
};

constexpr std::string_view name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NotEnoughData: return "NotEnoughData";
    case ErrorKind::Interrupted: return "Interrupted";
    case ErrorKind::InvalidParameters: return "InvalidParameters";
    case ErrorKind::OptimalNotFound: return "OptimalNotFound";
    case ErrorKind::InvalidInput: return "InvalidInput";
    case ErrorKind::InvalidDeckSize: return "InvalidDeckSize";
  }
  return "InvalidInput";
}

}  // namespace tessalo::core::fsrs
