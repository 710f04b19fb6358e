// What the study queries derive from one open collection, kept because screens ask on every
// redraw: each deck's cards in study order, its queues, glance and sorted list, and the queues of
// today's priorities. Each part remembers the collection's revisions and the study day it was
// made at; `StoreStudy.cpp` works it out again when those moved, and after an edit only for the
// decks whose cards differ. Main thread.
#pragma once

#include "service/Server.h"

#include <tessalo/engine.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessalo {

struct StudyCache {
  struct DeckCards {
    std::vector<StudyCard> study;  // oldest added first, then by id
    std::optional<qint64> latestAdded;
    std::optional<QList<Server::Card>> listed;  // the sorted list, made when first asked for
  };
  struct Queues {
    std::optional<std::optional<quint32>> limit;  // the limit `limited` was made under
    std::vector<CardStatus> limited;
    std::optional<int> waiting;  // new cards the limit holds back
  };
  struct TextHash {
    std::size_t operator()(const QString& text) const { return qHash(text); }
  };

  // The revisions and day the parts below were made at; none until first made.
  std::optional<quint64> cardsRevision;
  std::optional<quint64> scheduleRevision;
  qsizetype recorded = 0;  // answers recorded here when last read
  qint64 day = 0;

  // The published cards `byDeck` was made from, shared with the store's own map; an edit is
  // told apart by comparing it with the next one.
  QMap<QString, Server::Card> cards;
  QHash<QString, DeckCards> byDeck;
  // Node-based, so that a deck's queue handed out by reference stays in place while other decks'
  // queues are added.
  std::unordered_map<QString, Queues, TextHash> queues;
  QHash<QString, DeckGlance> glances;
  QHash<QString, std::vector<CardStatus>> priority;  // by the decks, their limits and `limited`

  const DeckCards& of(const QString& deckID) const {
    static const DeckCards none;
    const auto found = byDeck.constFind(deckID);
    return found == byDeck.constEnd() ? none : *found;
  }
  // A deck's cards or answers changed: its queues and glance are worked out again.
  void forget(const QString& deckID) {
    queues.erase(deckID);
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
