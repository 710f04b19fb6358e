/*
 * Builds the export source document from a local collection. Each note in the collection's upload
 * payload becomes a note and its cards, with each card's creation time taken from its added time,
 * else its earliest review, else the export time. Reviews are copied over, then notes, cards and
 * reviews are sorted by time, with ties broken by id in Unicode scalar order, so a collection
 * always yields the same order. The UTC offset is taken at the earliest time in the document.
 * ExportNaming reduces a deck name to a package file name one grapheme at a time.
 */
#include "ExportSource.h"

#include "foundation/JsonCoding.h"

#include <QDateTime>
#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace tessalo {

namespace {

// Orders texts by Unicode scalar values. UTF-16 code units agree with that order except that
// surrogates (scalars above U+FFFF) must come after U+E000..U+FFFF.
int scalarCompare(QStringView a, QStringView b) {
  const qsizetype length = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x == y) continue;
    const auto rank = [](char16_t unit) -> int {
      // Units from E000 to FFFF move down to D800..F7FF, and surrogates move up to F800..FFFF. For
      // example, U+E000 ranks 0xD800 while the lead surrogate 0xD83D ranks 0xF83D, so it sorts
      // after.
      if (unit >= 0xE000) return unit - 0x800;
      if (unit >= 0xD800) return unit + 0x2000;
      return unit;
    };
    return rank(x) < rank(y) ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter one comes first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool scalarLess(QStringView a, QStringView b) { return scalarCompare(a, b) < 0; }

// When each card came to be: its added time, else its first answer, else now.
class CreatedTimes {
 public:
  CreatedTimes(const LocalCollection& collection, qint64 nowMs) : nowMs_(nowMs) {
    cards_.reserve(collection.cards.size());
    for (const auto& card : collection.cards) {
      // When an id appears more than once, the first card in collection order is kept.
      if (!cards_.contains(card.id)) cards_.insert(card.id, &card);
    }
    for (const auto& review : collection.reviews) {
      // Keeps the earliest answer time for each card.
      const auto found = firstAnswers_.find(review.card_id);
      if (found == firstAnswers_.end()) {
        firstAnswers_.insert(review.card_id, review.at_ms);
      } else if (review.at_ms < *found) {
        *found = review.at_ms;
      }
    }
  }

  // The first card with the id in the collection's order.
  const Server::Card* card(const QString& id) const { return cards_.value(id, nullptr); }

  qint64 of(const QString& cardID) const {
    // A card's added time wins even when one of its reviews is earlier.
    if (const Server::Card* indexed = card(cardID); indexed && indexed->added_ms) return *indexed->added_ms;
    // With neither an added time nor a review, the export time nowMs_ is used.
    return firstAnswers_.value(CompactId(cardID), nowMs_);
  }

 private:
  qint64 nowMs_;
  QHash<QString, const Server::Card*> cards_;
  QHash<CompactId, qint64> firstAnswers_;
};

void addNote(ExportSource& source, const Server::Upload::NotePayload& payload, const CreatedTimes& created) {
  ExportSource::Note note{payload.id, payload.deck_id, payload.note_type, ExportSource::fieldPairs(payload.fields),
                          payload.tags, source.now_ms, payload.media_id, payload.shapes};
  if (!payload.cards.isEmpty()) {
    // A note's creation time is the earliest of its cards' times; a note without cards keeps
    // source.now_ms.
    note.created_ms = created.of(payload.cards.front().id);
    for (const auto& ref : payload.cards) note.created_ms = std::min(note.created_ms, created.of(ref.id));
  }
  source.notes.append(note);

  for (const auto& ref : payload.cards) {
    const Server::Card* card = created.card(ref.id);
    // A card is suspended if either the payload's reference or the collection's card says so.
    const bool suspended = ref.suspended.value_or(false) || (card && card->suspended.value_or(false));
    // The deck comes from the collection's card when it is found, otherwise from the note.
    source.cards.append({ref.id, payload.id, card ? card->deck_id : payload.deck_id, ref.ordinal, suspended,
                         created.of(ref.id)});
  }
}

void sortByTime(ExportSource& source) {
  // Ties in time are broken by id, and for cards also by ordinal, so the order does not depend on
  // the collection's order.
  std::stable_sort(source.notes.begin(), source.notes.end(), [](const auto& a, const auto& b) {
    if (a.created_ms != b.created_ms) return a.created_ms < b.created_ms;
    return scalarLess(a.id, b.id);
  });
  std::stable_sort(source.cards.begin(), source.cards.end(), [](const auto& a, const auto& b) {
    if (a.created_ms != b.created_ms) return a.created_ms < b.created_ms;
    if (const int byID = scalarCompare(a.id, b.id); byID != 0) return byID < 0;
    return a.ordinal < b.ordinal;
  });
  std::stable_sort(source.reviews.begin(), source.reviews.end(), [](const auto& a, const auto& b) {
    if (a.at_ms != b.at_ms) return a.at_ms < b.at_ms;
    return scalarLess(a.id, b.id);
  });
}

// The zone's offset from UTC, east positive, at the earliest moment the document holds.
qint64 offsetAtEarliest(const ExportSource& source, const QTimeZone& timeZone) {
  // Starting from now_ms makes an empty document use the export time; notes need no scan because
  // their times come from their cards or now_ms.
  qint64 earliest = source.now_ms;
  for (const auto& review : source.reviews) earliest = std::min(earliest, review.at_ms);
  for (const auto& card : source.cards) earliest = std::min(earliest, card.created_ms);
  // offsetFromUtc returns seconds, east of UTC positive.
  return timeZone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(earliest, Qt::UTC));
}

}  // namespace

ExportSource ExportSource::local(const LocalCollection& collection, qint64 nowMs, const QTimeZone& timeZone) {
  ExportSource source;
  source.now_ms = nowMs;
  const CreatedTimes created(collection, nowMs);
  const Server::Upload upload = collection.uploadPayload();
  for (const auto& payload : upload.notes) addNote(source, payload, created);
  for (const auto& review : collection.reviews) {
    source.reviews.append({review.id.toString(), review.card_id.toString(), review.at_ms, review.rating, review.duration_ms});
  }
  // Decks and media are appended after sorting and keep the collection's order.
  sortByTime(source);
  source.utc_offset_seconds = offsetAtEarliest(source, timeZone);
  for (const auto& deck : collection.decks) source.decks.append({deck.id, deck.name, deck.parent_id});
  for (const QString& picture : collection.pictures()) source.media.append({picture});
  return source;
}

QList<QList<QString>> ExportSource::fieldPairs(const QMap<QString, QString>& fields) {
  static const std::array<QString, 6> leading = {QStringLiteral("front"), QStringLiteral("back"),
                                                 QStringLiteral("text"),  QStringLiteral("extra"),
                                                 QStringLiteral("pronunciation"), QStringLiteral("image_side")};
  QList<QList<QString>> pairs;
  for (const QString& key : leading) {
    // Leading keys are taken in their fixed order, and only those present.
    if (const auto found = fields.constFind(key); found != fields.constEnd()) pairs.append({key, *found});
  }
  QStringList others;
  for (const QString& key : fields.keys()) {
    if (std::find(leading.begin(), leading.end(), key) == leading.end()) others.append(key);
  }
  // QMap's own key order follows UTF-16 code units, which differs from scalar order for characters
  // above U+FFFF, so the other keys are sorted again.
  std::sort(others.begin(), others.end(), scalarLess);
  for (const QString& key : others) pairs.append({key, fields.value(key)});
  return pairs;
}

QByteArray ExportSource::json() const { return json::encode(*this); }

namespace ExportNaming {

namespace {

constexpr qsizetype maxCharacters = 80;

// One user-perceived character: kept when it is a letter, a number or one of " _.-".
bool kept(QStringView character) {
  if (character == u" " || character == u"_" || character == u"." || character == u"-") return true;
  // A surrogate pair is decoded to its scalar. For other multi-unit graphemes only the first unit
  // is judged, so "e" followed by a combining accent is kept because "e" is a letter.
  const bool pair = character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate();
  return QChar::isLetterOrNumber(pair ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode());
}

QStringList characters(const QString& text) {
  QStringList result;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  // toNextBoundary returns -1 past the end, and each span between two boundaries is one grapheme.
  while (finder.toNextBoundary() != -1) {
    result.append(text.mid(start, finder.position() - start));
    start = finder.position();
  }
  return result;
}

void trimSpaces(QStringList& characters) {
  while (!characters.isEmpty() && characters.back() == u" ") characters.removeLast();
  while (!characters.isEmpty() && characters.front() == u" ") characters.removeFirst();
}

}  // namespace

QString filename(const std::optional<QString>& deckName) {
  if (!deckName) return QStringLiteral("Tessalo.apkg");
  QStringList cleaned;
  for (const QString& character : characters(*deckName)) {
    const QString mapped = kept(character) ? character : QStringLiteral(" ");
    // Rejected characters become spaces, and runs of spaces collapse to one: "Spanish: Verbs/1"
    // becomes "Spanish Verbs 1".
    if (mapped == u" " && !cleaned.isEmpty() && cleaned.back() == u" ") continue;
    cleaned.append(mapped);
  }
  trimSpaces(cleaned);
  // The cut is made at 80 graphemes, not code units, and may end on a space, hence the second
  // trim.
  if (cleaned.size() > maxCharacters) cleaned.resize(maxCharacters);
  trimSpaces(cleaned);
  // A name with nothing kept gives "Tessalo export.apkg".
  const QString base = cleaned.isEmpty() ? QStringLiteral("Tessalo export") : cleaned.join(QString());
  return base + QStringLiteral(".apkg");
}

}  // namespace ExportNaming

}  // namespace tessalo
