// The study screen's sentences about rounds of missed cards and about what a session reviewed.
// English whatever the locale. Pure.
#pragma once

#include <QString>

namespace tessalo::StudyRounds {

// The line under a new round's title: "The one you missed.", "The 4 you missed again, shuffled.".
QString line(quint32 round, quint32 count);
// The end note's opening: "12 cards reviewed, and 3 more tries at the ones you missed.".
QString summary(qint64 cards, qint64 answers);

}  // namespace tessalo::StudyRounds
