/*
 * Joins deck names into an English list with a serial comma.
 */
#include "PriorityText.h"

namespace tessalo {

QString PriorityText::sentence(const QStringList& names) {
  // An empty list gives an empty string through value(0); one name gives that name.
  if (names.size() <= 1) return names.value(0);
  if (names.size() == 2) return names[0] + QStringLiteral(" and ") + names[1];
  return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") + names.last();
}

}  // namespace tessalo
