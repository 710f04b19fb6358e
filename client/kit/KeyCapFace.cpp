/*
 * Decides whether a key label is a single grapheme whose first code point is neither a letter nor
 * a number.
 */
#include "kit/KeyCapFace.h"

#include <QTextBoundaryFinder>

namespace tessalo {

bool keyCapIsSymbol(const QString& key) {
  if (key.isEmpty()) return false;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, key);
  // "Esc" fails here; "e" plus a combining accent is one grapheme and passes.
  if (graphemes.toNextBoundary() != key.size()) return false;
  // A surrogate pair is joined so the check sees the full code point.
  const char32_t first = key.at(0).isHighSurrogate() && key.size() > 1
                             ? QChar::surrogateToUcs4(key.at(0), key.at(1))
                             : char32_t(key.at(0).unicode());
  return !QChar::isLetterOrNumber(first);
}

}  // namespace tessalo
