/*
 * Words for today's priorities: a serial-comma list of names and a note on waiting cards.
 */
#include "study/PriorityText.h"

namespace tessalo::PriorityText {

QString sentence(const QStringList& names) {
  switch (names.size()) {
    case 0: return {};
    case 1: return names.front();
    case 2: return names[0] + QStringLiteral(" and ") + names[1];
    default: break;
  }
  // E.g. A, B, C gives "A, B" plus ", and C".
  return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") +
         names.back();
}

QString later(qint64 waiting, const QLocale& locale) {
  if (waiting < 1) return QStringLiteral("The rest are scheduled for later.");
  QLocale grouping = locale;
  // Grouping is forced even if the passed locale omits separators, so 1250 reads 1,250 in English.
  grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
  return grouping.toString(waiting) + QStringLiteral(" new cards start in the days ahead.");
}

}  // namespace tessalo::PriorityText
