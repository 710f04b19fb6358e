// Which face a key cap uses for its text.
#pragma once

#include <QString>

namespace tessalo {

// True when `key` is exactly one character (one grapheme) that is neither a letter nor a number,
// such as an arrow or a return sign: those are drawn larger. Digits, letters and words are not.
bool keyCapIsSymbol(const QString& key);

}  // namespace tessalo
