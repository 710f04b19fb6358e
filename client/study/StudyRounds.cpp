/*
 * Builds the study screen's round and end-of-session sentences from counts alone; "again" is added
 * from the third round on, and extra tries are answers beyond the cards.
 */
#include "StudyRounds.h"

namespace tessalo::StudyRounds {

QString line(quint32 round, quint32 count) {
  // Round 2 is the first round of misses, so it reads plainly; line(3, 4) gives "The 4 you missed
  // again, shuffled.".
  const QString again = round > 2 ? QStringLiteral(" again") : QString();
  if (count == 1) return QStringLiteral("The one you missed") + again + u'.';
  return QStringLiteral("The ") + QString::number(count) + QStringLiteral(" you missed") + again +
         QStringLiteral(", shuffled.");
}

QString summary(qint64 cards, qint64 answers) {
  QString text = QString::number(cards) + QStringLiteral(" card") + (cards == 1 ? QString() : QStringLiteral("s")) +
                 QStringLiteral(" reviewed");
  // summary(12, 15) gives extra 3; when answers do not exceed cards, only "12 cards reviewed." is
  // left.
  const qint64 extra = answers - cards;
  if (extra < 1) return text + u'.';
  return text + QStringLiteral(", and ") + QString::number(extra) + QStringLiteral(" more ") +
         (extra == 1 ? QStringLiteral("try") : QStringLiteral("tries")) + QStringLiteral(" at the ones you missed.");
}

}  // namespace tessalo::StudyRounds
