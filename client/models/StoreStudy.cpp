// The store's read-only queries for studying and for the deck screens: study queues, card states,
// deck glances, counts, sorted card lists and the answer history. Screens ask for these on every
// redraw, so what they derive from the open collection is kept in its `StudyCache` until the
// collection's revisions move: answers given here and edits refresh only the decks they touch,
// other changes of the log or the settings refresh everything, and so does a new study day.
#include "Store.h"

#include "StudyCache.h"

#include "support/JsonCoding.h"
#include "support/LocaleText.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace tessalo {
namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// No limit stays no limit. A negative limit becomes 0, so every new card is held back: -3 gives 0.
std::optional<quint32> engineLimit(std::optional<qint64> limit) {
  if (!limit) return std::nullopt;
  // Anything beyond the engine's count means no card is held back.
  return static_cast<quint32>(std::clamp<qint64>(*limit, 0, std::numeric_limits<quint32>::max()));
}

// Counts the new cards in a queue. A limited and an unlimited queue are compared by this count to
// find how many new cards the day's limit holds back.
int newCount(const std::vector<CardStatus>& statuses) {
  return static_cast<int>(std::count_if(statuses.begin(), statuses.end(), [](const CardStatus& s) { return s.isNew; }));
}

}  // namespace

// Siblings (cards of one note) share a key; cloze cards made here have no note id, so the cards
// cut from one text in one deck share a key made of the deck and the text.
StudyCard Store::studyCard(const Server::Card& card) {
  StudyCard study;
  study.cardId = utf8(card.id);
  // Note ids are lowercased, so ids that differ only in case still make siblings. A card that has
  // no note id and is not cloze keeps the default `noteId`.
  if (card.note_id && !card.note_id->isEmpty()) {
    study.noteId = utf8(card.note_id->toLower());
  } else if (card.note_type == QLatin1String("cloze")) {
    study.noteId = utf8(QStringLiteral("cloze|") + card.deck_id.toLower() + u'|' + card.text.value_or(QString()));
  }
  return study;
}

// Refreshes the collection's own cache in two steps and returns it, so this const method changes
// it. The deck grouping is rebuilt when the card revision moves; until the first build the stored
// revision is empty, so it always differs. Queues, glances and priority queues are then dropped by
// schedule revision, study day, or answers recorded here.
StudyCache& Store::derived() const {
  const OpenCollection& collection = *open_;
  StudyCache& d = collection.study();

  if (d.cardsRevision != collection.cardsRevision()) {
    QHash<QString, StudyCache::DeckCards> byDeck;
    for (const Server::Card& card : cards_) {
      auto& entry = byDeck[card.deck_id];
      entry.cards.append(card);
      // Cards without `added_ms` are not counted here. `glance` falls back to this value when no
      // deck carries an update time.
      if (card.added_ms && (!entry.latestAdded || *card.added_ms > *entry.latestAdded)) entry.latestAdded = card.added_ms;
    }
    for (auto entry = byDeck.begin(); entry != byDeck.end(); ++entry) {
      QList<const Server::Card*> order;
      order.reserve(entry->cards.size());
      for (const auto& card : entry->cards) order.append(&card);
      // Missing `added_ms` counts as 0, and ties are broken by id. The order must come out the
      // same on every rebuild, since the comparison below would read a mere reordering as a
      // change.
      std::sort(order.begin(), order.end(), [](const Server::Card* a, const Server::Card* b) {
        const qint64 at = a->added_ms.value_or(0), bt = b->added_ms.value_or(0);
        return at != bt ? at < bt : a->id < b->id;
      });
      entry->study.reserve(order.size());
      entry->ids.reserve(order.size());
      for (const Server::Card* card : order) {
        entry->study.push_back(studyCard(*card));
        entry->ids.push_back(utf8(card->id));
      }
      // Only the decks whose cards changed lose their queue and glance.
      const auto before = d.byDeck.constFind(entry.key());
      // `studyCard` fills only the card id and sibling key. A deck whose cards changed in other
      // fields only therefore keeps its queues and glance. Each `forget` also clears every
      // priority queue.
      if (before == d.byDeck.constEnd() || before->study != entry->study) d.forget(entry.key());
    }
    for (auto before = d.byDeck.cbegin(); before != d.byDeck.cend(); ++before) {
      if (!byDeck.contains(before.key())) d.forget(before.key());
    }
    d.byDeck = std::move(byDeck);
    d.cardsRevision = collection.cardsRevision();
  }

  // Queues change with the study day; within a day only answers and edits change them.
  const Server::Config* config = collection.config();
  // Days are counted in milliseconds from the epoch, after shifting back by the day-start offset.
  // With an offset of 240 minutes, a time 3 hours into an epoch day falls in the day before.
  const qint64 shifted = services_.nowMs() - (config ? config->day_start_offset_min : 0) * 60'000;
  // Rounds negative times down: a shifted time of -1 gives 0 - 1 = -1, not 0.
  const qint64 day = shifted / 86'400'000 - (shifted % 86'400'000 < 0 ? 1 : 0);
  const QList<Server::Review>& recorded = collection.recordedHere();
  // A list of answers recorded here that is shorter than last read cannot be walked from the old
  // count, so everything is dropped.
  if (d.scheduleRevision != collection.scheduleRevision() || d.day != day || recorded.size() < d.recorded) {
    d.forgetSchedules();
    d.scheduleRevision = collection.scheduleRevision();
    d.day = day;
  } else {
    // Answers given here since the last read: only their cards' decks change.
    for (qsizetype i = d.recorded; i < recorded.size(); ++i) {
      // `cards_` is keyed by lowercased id. An answer for a card that is not there forgets
      // nothing.
      const auto card = cards_.constFind(recorded[i].card_id.toLower());
      if (card != cards_.constEnd()) d.forget(card->deck_id);
    }
  }
  d.recorded = recorded.size();
  return d;
}

// The published copy of the deck wins over the one passed in, so a deck a screen holds from before
// an edit still gets the current limit. No limit anywhere means the new cards are not capped.
std::optional<qint64> Store::deckLimit(const Server::Deck& given) const {
  const auto published = deck(given.id);
  const Server::Deck& current = published ? *published : given;
  if (current.new_cards_per_day) return current.new_cards_per_day;
  return newPerDay();
}

// ---- study queues

std::vector<CardStatus> Store::queue(const Server::Deck& deck) const {
  const Engine* engine = open_->engine.get();
  if (!engine) return {};
  StudyCache& d = derived();
  const auto limit = engineLimit(deckLimit(deck));
  auto& queues = d.queues[deck.id];
  // The limit is stored as an optional optional: empty means never made, which differs from made
  // with no limit.
  if (!queues.limit || *queues.limit != limit) {
    // The queue is built at the time of the first call after it was dropped, and reused until the
    // next drop.
    queues.limited = engine->queue(d.of(deck.id).study, services_.nowMs(), limit);
    queues.limit = limit;
  }
  return queues.limited;
}

// New cards held back today: 50 new with a limit of 20 gives 50 - 20 = 30. With no limit nothing
// is held back. `queue` runs first so that `derived` refreshes the cache read directly below.
int Store::newWaiting(const Server::Deck& deck) const {
  const Engine* engine = open_->engine.get();
  if (!engine) return 0;
  if (!deckLimit(deck)) return 0;
  const auto limited = queue(deck);
  StudyCache& d = open_->study();
  auto& queues = d.queues[deck.id];
  if (!queues.unlimited) queues.unlimited = engine->queue(d.of(deck.id).study, services_.nowMs(), std::nullopt);
  return newCount(*queues.unlimited) - newCount(limited);
}

QList<Server::Deck> Store::priorityDecks() const {
  if (mode_ != Mode::paired) return {};
  QList<Server::Deck> chosen;
  for (const auto& deck : decks_) {
    if (deck.priorityTier()) chosen.append(deck);
  }
  // Lower tiers come first, then decks are ordered by name.
  std::stable_sort(chosen.begin(), chosen.end(), [](const Server::Deck& a, const Server::Deck& b) {
    const quint32 ta = *a.priorityTier(), tb = *b.priorityTier();
    return ta != tb ? ta < tb : a.name < b.name;
  });
  return chosen;
}

std::vector<CardStatus> Store::priorityQueue(const QList<Server::Deck>& decks, bool limited) const {
  const Engine* engine = open_->engine.get();
  if (!engine) return {};
  StudyCache& d = derived();
  std::vector<PriorityGroup> groups;
  // The key holds the flag and then each deck's id, tier and limit in the given order. For example
  // "limited\nabc 1 20". A change of order or limit gives a new entry. Decks without a tier are
  // skipped and do not appear in the key.
  QString key = limited ? QStringLiteral("limited") : QStringLiteral("all");
  for (const auto& deck : decks) {
    const auto tier = deck.priorityTier();
    if (!tier) continue;
    PriorityGroup group;
    group.tier = *tier;
    if (limited) group.newLimit = engineLimit(deckLimit(deck));
    group.cards = d.of(deck.id).study;
    key += u'\n' + deck.id + u' ' + QString::number(*tier) + u' ' +
           (group.newLimit ? QString::number(*group.newLimit) : QStringLiteral("-"));
    groups.push_back(std::move(group));
  }
  auto found = d.priority.constFind(key);
  if (found != d.priority.constEnd()) return *found;
  auto result = engine->queueGroups(groups, services_.nowMs());
  d.priority.insert(key, result);
  return result;
}

int Store::priorityNewWaiting(const QList<Server::Deck>& decks) const {
  if (!open_->engine) return 0;
  // The same difference as in `newWaiting`, taken over all priority groups together.
  return newCount(priorityQueue(decks, false)) - newCount(priorityQueue(decks, true));
}

std::optional<CardStatus> Store::status(const QString& cardID) const {
  if (!open_->engine) return std::nullopt;
  try {
    return open_->engine->status(utf8(cardID), services_.nowMs());
  } catch (const EngineError&) {
    return std::nullopt;
  }
}

// ---- decks, cards and answers

std::optional<Server::Deck> Store::deck(const QString& id) const {
  // Ids are matched exactly, while `card` lowercases them.
  for (const auto& deck : decks_) {
    if (deck.id == id) return deck;
  }
  return std::nullopt;
}

std::optional<Server::Card> Store::card(const QString& id) const {
  const auto found = cards_.constFind(id.toLower());
  if (found == cards_.constEnd()) return std::nullopt;
  return *found;
}

QList<Server::Card> Store::cardsIn(const Server::Deck& deck) const {
  StudyCache& d = derived();
  auto found = d.byDeck.find(deck.id);
  if (found == d.byDeck.end()) return {};
  // The sort runs once per grouping and reorders `cards` in place. The study order is a separate
  // vector and is not touched. Numeric mode puts "Card 2" before "Card 10". Each sort key is made
  // once per card rather than in every comparison.
  if (!found->sorted) {
    // The "C" locale collates by code point, which would put every capital first.
    QCollator collator(LocaleText::userLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed {
      QCollatorSortKey key;
      qint64 ordinal;
      Server::Card card;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(found->cards.size());
    for (const auto& card : found->cards) {
      // A card is sorted by its front, else by its text, else by empty text. Equal keys fall back
      // to the ordinal.
      keyed.push_back({collator.sortKey(card.front ? *card.front : card.text.value_or(QString())), card.ordinal, card});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      const int order = a.key.compare(b.key);
      return order != 0 ? order < 0 : a.ordinal < b.ordinal;
    });
    found->cards.clear();
    for (auto& entry : keyed) found->cards.append(std::move(entry.card));
    found->sorted = true;
  }
  return found->cards;
}

// An unknown deck counts 0 through the empty entry of `of`.
int Store::cardCount(const Server::Deck& deck) const { return static_cast<int>(derived().of(deck.id).ids.size()); }

Store::Glance Store::glance(const Server::Deck& deck) const {
  StudyCache& d = derived();
  const auto& entry = d.of(deck.id);
  Glance glance;
  if (const Engine* engine = open_->engine.get()) {
    auto found = d.glances.constFind(deck.id);
    // Engine glances are cached per deck until the deck is forgotten.
    if (found == d.glances.constEnd()) found = d.glances.insert(deck.id, engine->deckGlance(entry.ids));
    if (found->mastery) glance.mastery = *found->mastery;
    glance.studiedMs = found->lastStudiedMs;
  }
  // The update time is taken from the published deck first, then from the deck passed in, then
  // from the newest added card.
  const auto published = this->deck(deck.id);
  if (published && published->updated_ms) {
    glance.updatedMs = published->updated_ms;
  } else if (deck.updated_ms) {
    glance.updatedMs = deck.updated_ms;
  } else {
    glance.updatedMs = entry.latestAdded;
  }
  return glance;
}

QList<Server::Review> Store::reviewEvents() const {
  if (open_->isLocal()) return open_->local.reviews;
  // The cached events come first. Pending answers are added only when no cached event has their
  // id, so an answer already synced is not listed twice.
  QList<Server::Review> events = open_->cache ? open_->cache->events : QList<Server::Review>();
  QSet<QString> ids;
  ids.reserve(events.size());
  for (const auto& event : events) ids.insert(event.id);
  for (const auto& answer : open_->sync.pending) {
    if (!ids.contains(answer.id)) events.append(answer);
  }
  return events;
}

QSet<QString> Store::ownDeviceIDs() const {
  QSet<QString> ids{deviceID().toLower()};
  if (mode_ != Mode::paired) return ids;
  // In paired mode the device id stored in the collection file kept on this computer also counts
  // as this device's. An unreadable file, or one without that string, adds nothing. All ids are
  // lowercased for comparison.
  QFile file(LocalCollection::fileURL(services_.storage));
  if (!file.open(QIODevice::ReadOnly)) return ids;
  const QJsonValue kept = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("deviceID"));
  if (kept.isString()) ids.insert(kept.toString().toLower());
  return ids;
}

std::optional<quint32> Store::daysBought(const Server::Review& review) const {
  const auto days = daysBought(QList<Server::Review>{review});
  return days.empty() ? std::nullopt : days.front();
}

std::vector<std::optional<quint32>> Store::daysBought(const QList<Server::Review>& reviews) const {
  // There is one slot per review, in the same order. Slots stay empty without an engine, or past
  // the end of what the engine returns.
  std::vector<std::optional<quint32>> result(static_cast<std::size_t>(reviews.size()));
  if (!open_->engine || reviews.isEmpty()) return result;
  std::vector<EventKey> keys;
  keys.reserve(result.size());
  for (const auto& review : reviews) keys.push_back(EventKey{utf8(review.id), utf8(review.card_id), review.at_ms});
  const auto days = open_->engine->intervalsAfter(keys);
  for (std::size_t i = 0; i < result.size() && i < days.size(); ++i) result[i] = days[i];
  return result;
}

}  // namespace tessalo
