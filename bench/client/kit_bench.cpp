// Card faces over the 20,000 cards of the "large" fixture: each card's question and answer, and
// the styled text of both, as a study screen or the review log builds them. Prints microseconds
// per card.
#include "collections.h"
#include "kit/CardText.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace tessalo;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const auto fixture = fixtures::make(QStringLiteral("large"));
  const auto& cards = fixture->collection.cards;
  const QString ink = QStringLiteral("#17191c");

  for (int round = 0; round < 3; ++round) {
    QElapsedTimer timer;
    timer.start();
    qsizetype characters = 0;
    for (const auto& card : cards) {
      const auto question = markedQuestion(card);
      const QString answer = markedAnswer(card);
      if (question) characters += CardText::styled(*question, std::nullopt, ink).size();
      characters += CardText::styled(answer, std::nullopt, ink).size();
    }
    const double us = timer.nsecsElapsed() / 1e3 / double(cards.size());
    std::printf("faces and styled text of %lld cards: %.1f µs a card (%lld characters)\n",
                static_cast<long long>(cards.size()), us, static_cast<long long>(characters));
  }

  QElapsedTimer timer;
  timer.start();
  const QString key = QStringLiteral("meaning");
  for (const auto& card : cards) (void)CardText::styled(markedAnswer(card), key, ink);
  std::printf("answers styled with a key word: %.1f µs a card\n", timer.nsecsElapsed() / 1e3 / double(cards.size()));
  return 0;
}
