// The store's read-only queries for studying and for the deck screens: study queues, card states,
// deck glances, counts, sorted card lists and the answer history. Screens ask for these on every
// redraw, so what they derive from the open collection is kept in its `StudyCache` until the
// collection's revisions move: answers given here and edits refresh only the decks they touch,
// other changes of the log or the settings refresh everything, and so does a new study day.
#include "Store.h"

#include "StudyCache.h"

#include "foundation/JsonCoding.h"
#include "foundation/LocaleText.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace tessalo {
namespace {

// Ids are ASCII, and a deck's cards are converted on every edit of it (and all of them when a
// collection is opened), so an id is converted, and lowered, without a QString in between.
template <bool lower>
std::string asciiOr(const QString& text) {
  std::string ascii(static_cast<std::size_t>(text.size()), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t unit = text[i].unicode();
    if (unit >= 0x80) return lower ? text.toLower().toStdString() : text.toStdString();
    if (lower && unit >= u'A' && unit <= u'Z') unit += u'a' - u'A';
    ascii[static_cast<std::size_t>(i)] = static_cast<char>(unit);
  }
  return ascii;
}

std::string utf8(const QString& text) { return asciiOr<false>(text); }
std::string lowerUtf8(const QString& text) { return asciiOr<true>(text); }

std::optional<quint32> engineLimit(std::optional<qint64> limit) {
  if (!limit) return std::nullopt;
  // Anything beyond the engine's count means no card is held back.
  return static_cast<quint32>(std::clamp<qint64>(*limit, 0, std::numeric_limits<quint32>::max()));
}

int newCount(const std::vector<CardStatus>& statuses) {
  return static_cast<int>(std::count_if(statuses.begin(), statuses.end(), [](const CardStatus& s) { return s.isNew; }));
}

// The deck's cards in study order, from the published cards given.
StudyCache::DeckCards deckCards(std::vector<const Server::Card*>& cards) {
  std::sort(cards.begin(), cards.end(), [](const Server::Card* a, const Server::Card* b) {
    const qint64 at = a->added_ms.value_or(0), bt = b->added_ms.value_or(0);
    return at != bt ? at < bt : a->id < b->id;
  });
  StudyCache::DeckCards entry;
  entry.study.reserve(cards.size());
  for (const Server::Card* card : cards) {
    if (card->added_ms && (!entry.latestAdded || *card->added_ms > *entry.latestAdded)) entry.latestAdded = card->added_ms;
    entry.study.push_back(Store::studyCard(*card));
  }
  return entry;
}

}  // namespace

// Siblings (cards of one note) share a key; cloze cards made here have no note id, so the cards
// cut from one text in one deck share a key made of the deck and the text.
StudyCard Store::studyCard(const Server::Card& card) {
  StudyCard study;
  study.cardId = utf8(card.id);
  if (card.note_id && !card.note_id->isEmpty()) {
    study.noteId = lowerUtf8(*card.note_id);
  } else if (card.note_type == QLatin1String("cloze")) {
    study.noteId = utf8(QStringLiteral("cloze|") + card.deck_id.toLower() + u'|' + card.text.value_or(QString()));
  }
  return study;
}

StudyCache& Store::derived() const {
  const OpenCollection& collection = *open_;
  StudyCache& d = collection.study();

  if (d.cardsRevision != collection.cardsRevision()) {
    // Both maps are in id order, so one walk finds the decks whose cards were added, removed or
    // changed; an edit then costs the decks it touched, not all of them. The first time, every
    // deck is made.
    const bool all = !d.cardsRevision;
    std::vector<QString> touched;
    const auto touch = [&touched](const QString& deckID) {
      if (std::find(touched.begin(), touched.end(), deckID) == touched.end()) touched.push_back(deckID);
    };
    if (!all && !d.cards.isSharedWith(cards_)) {
      auto was = d.cards.cbegin(), is = cards_.cbegin();
      const auto wasEnd = d.cards.cend(), isEnd = cards_.cend();
      while (was != wasEnd || is != isEnd) {
        if (was != wasEnd && is != isEnd && was.key() == is.key()) {
          if (!(*was == *is)) {
            touch(was->deck_id);
            touch(is->deck_id);
          }
          ++was;
          ++is;
        } else if (is == isEnd || (was != wasEnd && was.key() < is.key())) {
          touch((was++)->deck_id);
        } else {
          touch((is++)->deck_id);
        }
      }
    }
    if (all || !touched.empty()) {
      QHash<QString, std::vector<const Server::Card*>> members;
      for (const Server::Card& card : cards_) {
        if (all || std::find(touched.begin(), touched.end(), card.deck_id) != touched.end()) {
          members[card.deck_id].push_back(&card);
        }
      }
      for (const QString& deckID : touched) {
        if (!members.contains(deckID)) {
          d.byDeck.remove(deckID);
          d.forget(deckID);
        }
      }
      for (auto member = members.begin(); member != members.end(); ++member) {
        StudyCache::DeckCards entry = deckCards(*member);
        // Only the decks whose study cards changed lose their queue and glance.
        const auto before = d.byDeck.constFind(member.key());
        if (before == d.byDeck.constEnd() || before->study != entry.study) d.forget(member.key());
        // QHash::insert would copy every card of the deck.
        d.byDeck[member.key()] = std::move(entry);
      }
    }
    // The cards the store no longer shows are let go once the screens have read what they need:
    // freeing 20,000 of them costs more than the rest of an edit's reads. (Freeing them on another
    // thread was tried: it slowed the reads down more, contending for the allocator.)
    QTimer::singleShot(0, [previous = std::exchange(d.cards, cards_)] {});
    d.cardsRevision = collection.cardsRevision();
  }

  // Queues change with the study day; within a day only answers and edits change them.
  const Server::Config* config = collection.config();
  const qint64 shifted = services_.nowMs() - (config ? config->day_start_offset_min : 0) * 60'000;
  const qint64 day = shifted / 86'400'000 - (shifted % 86'400'000 < 0 ? 1 : 0);
  const Server::Reviews& recorded = collection.recordedHere();
  if (d.scheduleRevision != collection.scheduleRevision() || d.day != day || recorded.size() < d.recorded) {
    d.forgetSchedules();
    d.scheduleRevision = collection.scheduleRevision();
    d.day = day;
  } else {
    // Answers given here since the last read: only their cards' decks change.
    for (qsizetype i = d.recorded; i < recorded.size(); ++i) {
      const auto card = cards_.constFind(recorded[i].card_id.toString().toLower());
      if (card != cards_.constEnd()) d.forget(card->deck_id);
    }
  }
  d.recorded = recorded.size();
  return d;
}

std::optional<qint64> Store::deckLimit(const Server::Deck& given) const {
  const auto published = deck(given.id);
  const Server::Deck& current = published ? *published : given;
  if (current.new_cards_per_day) return current.new_cards_per_day;
  return newPerDay();
}

// ---- study queues

const std::vector<CardStatus>& Store::queue(const Server::Deck& deck) const {
  static const std::vector<CardStatus> none;
  const Engine* engine = open_->engine.get();
  if (!engine) return none;
  StudyCache& d = derived();
  const auto limit = engineLimit(deckLimit(deck));
  auto& queues = d.queues[deck.id];
  if (!queues.limit || *queues.limit != limit) {
    queues.limited = engine->queue(d.of(deck.id).study, services_.nowMs(), limit);
    queues.limit = limit;
  }
  return queues.limited;
}

int Store::newWaiting(const Server::Deck& deck) const {
  const Engine* engine = open_->engine.get();
  if (!engine) return 0;
  if (!deckLimit(deck)) return 0;
  const auto& limited = queue(deck);
  StudyCache& d = open_->study();
  auto& queues = d.queues.at(deck.id);
  if (!queues.waiting) {
    const std::vector<StudyCard>& study = d.of(deck.id).study;
    // Without a limit every new card is queued, so the cards held back are the new cards among
    // those the limited queue left out: only they are asked about. The engine names cards in
    // lower-case hyphenated form; cards stored in another form are all asked about again.
    const bool sameForm = std::all_of(study.begin(), study.end(), [](const StudyCard& card) {
      return card.cardId.size() == 36 && std::none_of(card.cardId.begin(), card.cardId.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    });
    if (sameForm) {
      std::unordered_set<std::string_view> queued;
      queued.reserve(limited.size());
      for (const CardStatus& status : limited) queued.insert(status.cardId);
      std::vector<StudyCard> left;
      for (const StudyCard& card : study) {
        if (!queued.contains(card.cardId)) left.push_back(card);
      }
      queues.waiting = newCount(engine->queue(left, services_.nowMs(), std::nullopt));
    } else {
      queues.waiting = newCount(engine->queue(study, services_.nowMs(), std::nullopt)) - newCount(limited);
    }
  }
  return *queues.waiting;
}

QList<Server::Deck> Store::priorityDecks() const {
  if (mode_ != Mode::paired) return {};
  QList<Server::Deck> chosen;
  for (const auto& deck : decks_) {
    if (deck.priorityTier()) chosen.append(deck);
  }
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
  if (!found->listed) {
    // The "C" locale collates by code point, which would put every capital first.
    QCollator collator(LocaleText::userLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed {
      QCollatorSortKey key;
      const Server::Card* card;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(found->study.size());
    for (const Server::Card& card : cards_) {
      if (card.deck_id == deck.id) keyed.push_back({collator.sortKey(card.front ? *card.front : card.text.value_or(QString())), &card});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      const int order = a.key.compare(b.key);
      return order != 0 ? order < 0 : a.card->ordinal < b.card->ordinal;
    });
    QList<Server::Card> listed;
    listed.reserve(static_cast<qsizetype>(keyed.size()));
    for (const Keyed& entry : keyed) listed.append(*entry.card);
    found->listed = std::move(listed);
  }
  return *found->listed;
}

int Store::cardCount(const Server::Deck& deck) const { return static_cast<int>(derived().of(deck.id).study.size()); }

Store::Glance Store::glance(const Server::Deck& deck) const {
  StudyCache& d = derived();
  const auto& entry = d.of(deck.id);
  Glance glance;
  if (const Engine* engine = open_->engine.get()) {
    auto found = d.glances.constFind(deck.id);
    if (found == d.glances.constEnd()) found = d.glances.insert(deck.id, engine->glanceOf(entry.study));
    if (found->mastery) glance.mastery = *found->mastery;
    glance.studiedMs = found->lastStudiedMs;
  }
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

Server::Reviews Store::reviewEvents() const {
  if (open_->isLocal()) return open_->local.reviews;
  Server::Reviews events = open_->cache ? open_->cache->events : Server::Reviews();
  QSet<CompactId> ids;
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
  std::vector<std::optional<quint32>> result(static_cast<std::size_t>(reviews.size()));
  if (!open_->engine || reviews.isEmpty()) return result;
  std::vector<EventKey> keys;
  keys.reserve(result.size());
  for (const auto& review : reviews) keys.push_back(EventKey{review.id.toStdString(), review.card_id.toStdString(), review.at_ms});
  const auto days = open_->engine->intervalsAfter(keys);
  for (std::size_t i = 0; i < result.size() && i < days.size(); ++i) result[i] = days[i];
  return result;
}

}  // namespace tessalo
