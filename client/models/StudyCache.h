// What the study queries derive from one open collection, kept because screens ask on every
// redraw: each deck's cards in study order, its queues, glance and sorted list, and the queues of
// today's priorities. Each part remembers the collection's revisions and the study day it was
// made at; `StoreStudy.cpp` works it out again when those moved. Main thread.
#pragma once

#include "Server.h"

#include <tessalo/engine.h>

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tessalo {

struct StudyCache {
  struct DeckCards {
    QList<Server::Card> cards;     // in no particular order until `sorted`
    std::vector<StudyCard> study;  // oldest added first, then by id
    std::vector<std::string> ids;  // as stored
    std::optional<qint64> latestAdded;
    bool sorted = false;
  };
  struct Queues {
    std::optional<std::optional<quint32>> limit;  // the limit `limited` was made under
    std::vector<CardStatus> limited;
    std::optional<std::vector<CardStatus>> unlimited;
  };

  // The revisions and day the parts below were made at; none until first made.
  std::optional<quint64> cardsRevision;
  std::optional<quint64> scheduleRevision;
  qsizetype recorded = 0;  // answers recorded here when last read
  qint64 day = 0;

  QHash<QString, DeckCards> byDeck;
  QHash<QString, Queues> queues;
  QHash<QString, DeckGlance> glances;
  QHash<QString, std::vector<CardStatus>> priority;  // by the decks, their limits and `limited`

  const DeckCards& of(const QString& deckID) const {
    static const DeckCards none;
    const auto found = byDeck.constFind(deckID);
    return found == byDeck.constEnd() ? none : *found;
  }
  // A deck's cards or answers changed: its queues and glance are worked out again.
  void forget(const QString& deckID) {
    queues.remove(deckID);
    glances.remove(deckID);
    priority.clear();
  }
  void forgetSchedules() {
    queues.clear();
    glances.clear();
    priority.clear();
  }
};

}  // namespace tessalo
