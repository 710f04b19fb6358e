/*
 * Each public call builds a fresh table of grapheme starts from the text. toggle maps character
 * offsets through that table to UTF-16 slices, and the two conversions search or index it. Offsets
 * are clamped into the text, so out-of-range input never throws.
 */
#include "BoldMarkers.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace tessalo::BoldMarkers {
namespace {

// The UTF-16 offsets where characters start, with the text's length at the end.
std::vector<qsizetype> boundaries(const QString& text) {
  std::vector<qsizetype> starts{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  while (finder.toNextBoundary() > 0) starts.push_back(finder.position());
  // This guard keeps the table ending at the text's length, so starts.size() - 1 is the character
  // count. For "a" followed by one surrogate-pair emoji, the table is {0, 1, 3}; for empty text it
  // is {0}.
  if (starts.back() != text.size()) starts.push_back(text.size());
  return starts;
}

char32_t firstCodePoint(QStringView character) {
  if (character.isEmpty()) return 0;
  // A surrogate pair is read as one code point. Only a character's first code point is tested, so
  // an accented cluster counts by its base letter.
  if (character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate()) {
    return QChar::surrogateToUcs4(character[0], character[1]);
  }
  return character[0].unicode();
}

bool isWhitespace(QStringView character) { return QChar::isSpace(firstCodePoint(character)); }

bool isWordCharacter(QStringView character) {
  const char32_t c = firstCodePoint(character);
  // The apostrophes and the hyphen keep "don't" and "well-known" as single words.
  return QChar::isLetterOrNumber(c) || c == U'\'' || c == U'\u2019' || c == U'-';
}

}  // namespace

std::optional<Toggled> toggle(const QString& text, Range selection) {
  const auto starts = boundaries(text);
  const qsizetype count = qsizetype(starts.size()) - 1;
  const auto at = [&](qsizetype i) { return QStringView(text).sliced(starts[i], starts[i + 1] - starts[i]); };
  const auto span = [&](qsizetype from, qsizetype to) { return QStringView(text).sliced(starts[from], starts[to] - starts[from]); };

  // These two clamps make lo fall within [0, count] and end fall within [lo, count], so a reversed
  // or out-of-range selection becomes empty.
  qsizetype lo = std::clamp<qsizetype>(selection.lower, 0, count);
  qsizetype end = std::max(lo, std::min(selection.upper, count));
  while (lo < end && isWhitespace(at(lo))) ++lo;
  while (lo < end && isWhitespace(at(end - 1))) --end;
  // After trimming, an empty selection widens to the word around the caret. For "say hi" with the
  // caret at 5, start goes to 4 and stop to 6.
  if (lo == end) {
    qsizetype start = lo;
    while (start > 0 && isWordCharacter(at(start - 1))) --start;
    qsizetype stop = lo;
    while (stop < count && isWordCharacter(at(stop))) ++stop;
    if (start == stop) return std::nullopt;
    lo = start;
    end = stop;
  }

  const auto marker = [&](qsizetype from) { return at(from) == u"*" && at(from + 1) == u"*"; };
  QString result;
  result.reserve(text.size() + 4);
  // The bounds tests run before marker, so it never reads past the table. For "a **b** c" with
  // (4,5) selected, the result is "a b c" with selection (2,3).
  if (lo >= 2 && end + 2 <= count && marker(lo - 2) && marker(end)) {
    result.append(span(0, lo - 2)).append(span(lo, end)).append(span(end + 2, count));
    return Toggled{result, {lo - 2, end - 2}};
  }
  const QLatin1String markers("**");
  // Each marker adds two characters, so "hi" at (0,2) becomes "**hi**" with selection (2,4).
  result.append(span(0, lo)).append(markers).append(span(lo, end)).append(markers).append(span(end, count));
  return Toggled{result, {lo + 2, end + 2}};
}

qsizetype characterOffset(const QString& text, qsizetype utf16, bool roundUp) {
  const auto starts = boundaries(text);
  const qsizetype offset = std::clamp<qsizetype>(utf16, 0, text.size());
  const auto found = std::lower_bound(starts.begin(), starts.end(), offset);
  const qsizetype index = found - starts.begin();
  // lower_bound finds the first start at or after the offset; offset is clamped, so one is always
  // found. In the table {0,1,3}, UTF-16 offset 2 gives 2 with roundUp and 1 without.
  if (*found == offset || roundUp) return index;
  return index - 1;
}

qsizetype utf16Offset(const QString& text, qsizetype characters) {
  const auto starts = boundaries(text);
  // The clamp keeps the index between 0 and the character count.
  return starts[std::clamp<qsizetype>(characters, 0, qsizetype(starts.size()) - 1)];
}

}  // namespace tessalo::BoldMarkers
