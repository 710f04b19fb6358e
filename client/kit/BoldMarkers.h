// The bold markers "**" of card text, from the editing side: wrapping the selected words (or the
// word at the caret) in markers, or taking them away again. Positions count user-perceived
// characters (grapheme clusters), never UTF-16 units, so no edit or selection splits a character
// made of several code points. Pure.
#pragma once

#include <QString>

#include <optional>

namespace tessalo::BoldMarkers {

// A half-open range of character offsets.
struct Range {
  qsizetype lower = 0;
  qsizetype upper = 0;
  bool operator==(const Range&) const = default;
};

struct Toggled {
  QString text;
  Range selection;  // exactly the words marked or unmarked, without the markers
  bool operator==(const Toggled&) const = default;
};

// Marks the selection (trimmed of white space), or the word at an empty selection, or unmarks it
// when "**" stands right before and right after it. Nothing when no word is there.
std::optional<Toggled> toggle(const QString& text, Range selection);

// The character offset of a UTF-16 offset; one inside a character moves to its start, or with
// `roundUp` to its end.
qsizetype characterOffset(const QString& text, qsizetype utf16, bool roundUp = false);
// The UTF-16 offset of a character offset (clamped to the text).
qsizetype utf16Offset(const QString& text, qsizetype characters);

}  // namespace tessalo::BoldMarkers
