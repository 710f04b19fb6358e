// English sentences about today's priority decks.
#pragma once

#include <QString>
#include <QStringList>

namespace tessalo {

class PriorityText {
 public:
  // The names as an English list: "A", "A and B", "A, B, and C".
  static QString sentence(const QStringList& names);
};

}  // namespace tessalo
