// The commit of a typed whole number: the characters that are numbers are kept, the rest dropped;
// what reads as a decimal of '0'–'9' that fits 64 bits is clamped into the range. Pure.
#pragma once

#include <QString>

#include <optional>

namespace tessalo::NumberEntry {

struct Range {
  qint64 low;
  qint64 high;
};

struct Commit {
  // The field's text afterwards.
  QString text;
  // The value to store; absent when the bound value stays as it is.
  std::optional<qint64> write;
  bool operator==(const Commit&) const = default;
};

Commit commit(const QString& text, qint64 value, Range range);

}  // namespace tessalo::NumberEntry
