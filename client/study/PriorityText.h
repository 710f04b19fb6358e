// The two English sentences about today's priorities.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace tessalo::PriorityText {

// The names joined as an English list with a serial comma: "A", "A and B", "A, B, and C".
QString sentence(const QStringList& names);
// The note on new cards still waiting, the count grouped in `locale`'s way.
QString later(qint64 waiting, const QLocale& locale = QLocale());

}  // namespace tessalo::PriorityText
