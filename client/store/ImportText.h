// Counts in the import's sentences: United States English with thousands grouping.
#pragma once

#include <QString>

namespace tessalo::ImportText {

// 1234 is "1,234", 12 stays "12".
QString number(qint64 value);

// The count, a space and the noun, singular for exactly 1: "1 note", "1,204 notes".
QString counted(qint64 value, const QString& singular, const QString& plural);

}  // namespace tessalo::ImportText
