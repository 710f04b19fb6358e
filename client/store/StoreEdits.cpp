// Edits of decks and cards of a collection kept on this computer. Each changes the collection in
// memory, writes the file and publishes the new decks and cards; a failed write leaves the change
// in memory and says so through the save message. Signed in, the web service owns the collection
// and every edit here does nothing.
#include "Store.h"

#include "pictures/Occlusion.h"

#include <QUuid>

#include <cmath>

namespace tessalo {
namespace {

// Lower-case UUID without braces, used for new card and note ids.
QString freshID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

// A blank or whitespace-only language becomes no language at all.
std::optional<QString> trimmedLanguage(const std::optional<QString>& language) {
  if (!language) return std::nullopt;
  const QString trimmed = language->trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Non-finite values take the fallback; others are clamped to the range low to 1. For example,
// clamped(1.4, 0, 0) gives 1.0, and NaN gives 0.
double clamped(double value, double low, double fallback) {
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, low, 1.0);
}

// Positions stay between 0 and 1, and each side is at least Occlusion::minSide and at most 1.
Server::Card::Shape normalized(Server::Card::Shape shape) {
  shape.x = clamped(shape.x, 0, 0);
  shape.y = clamped(shape.y, 0, 0);
  shape.w = clamped(shape.w, Occlusion::minSide, Occlusion::minSide);
  shape.h = clamped(shape.h, Occlusion::minSide, Occlusion::minSide);
  return shape;
}

}  // namespace

void Store::republishLocal() {
  publishCards();
  changed(OpenCollection::Change::cards);
}

std::optional<Server::Deck> Store::addDeck(const QString& name, const std::optional<QString>& language) {
  // A null editable() means edits are not allowed here, so nothing changes. Every edit below
  // writes first, then republishes the cards.
  LocalCollection* local = editable();
  if (!local) return std::nullopt;
  const Server::Deck deck = local->addDeck(name.trimmed(), trimmedLanguage(language));
  persistLocal();
  republishLocal();
  return deck;
}

void Store::updateDeck(const QString& deckID, const QString& name, const std::optional<QString>& language) {
  LocalCollection* local = editable();
  if (!local) return;
  local->updateDeck(deckID, name.trimmed(), trimmedLanguage(language));
  persistLocal();
  republishLocal();
}

void Store::deleteDeck(const QString& deckID) {
  LocalCollection* local = editable();
  if (!local) return;
  local->deleteDeck(deckID);
  persistLocal();
  republishLocal();
}

void Store::deleteCard(const QString& cardID) {
  LocalCollection* local = editable();
  if (!local) return;
  local->deleteCard(cardID, services_.nowMs());
  persistLocal();
  republishLocal();
}

void Store::deleteNote(const QString& noteID) {
  LocalCollection* local = editable();
  if (!local) return;
  // Removes every card carrying this note id; cards with no note id are kept.
  local->cards.removeIf([&](const Server::Card& card) { return card.note_id && *card.note_id == noteID; });
  persistLocal();
  republishLocal();
}

void Store::saveCard(const Server::Card& card) {
  LocalCollection* local = editable();
  if (!local) return;
  local->upsertCard(card, services_.nowMs());
  persistLocal();
  republishLocal();
}

int Store::saveCloze(const QString& deckID, const QString& text, const std::optional<QString>& extra,
                     const QString& tags) {
  LocalCollection* local = editable();
  if (!local) return 0;
  // One card is made per cloze ordinal, all sharing the same text. Each gets a fresh id, so saving
  // the same text again adds new cards rather than updating old ones. Text with no ordinals stores
  // nothing and returns 0.
  const auto ordinals = clozeOrdinals(text.toStdString());
  if (ordinals.empty()) return 0;
  for (const auto ordinal : ordinals) {
    Server::Card card;
    card.id = freshID();
    card.deck_id = deckID;
    card.ordinal = ordinal;
    card.note_type = QStringLiteral("cloze");
    card.tags = tags;
    card.text = text;
    card.extra = extra;
    card.added_ms = services_.nowMs();
    local->upsertCard(card, services_.nowMs());
  }
  persistLocal();
  republishLocal();
  return static_cast<int>(ordinals.size());
}

int Store::saveOcclusion(const QString& deckID, const std::optional<QString>& noteID, const QString& mediaID,
                         double ratio, const QList<Server::Card::Shape>& shapes,
                         const std::optional<QString>& extra, const QString& tags) {
  LocalCollection* local = editable();
  if (!local) return 0;
  QList<Server::Card::Shape> boxes;
  boxes.reserve(shapes.size());
  for (const auto& shape : shapes) boxes.append(normalized(shape));
  // Shapes are normalized before ordinals are worked out, and that same normalized list is stored
  // on every card of the note.
  const QList<qint64> wanted = Occlusion::ordinals(boxes);
  if (wanted.isEmpty()) return 0;

  // Without a note id a new note is started, so no existing cards will match.
  const QString note = noteID ? *noteID : freshID();
  QList<Server::Card> existing;
  std::optional<qint64> earliest;
  // The note's existing cards are gathered, and the earliest added time is kept so that new cards
  // of a re-edited note share it. A new note uses the current time.
  for (const auto& card : local->cards) {
    if (card.note_id != note) continue;
    existing.append(card);
    if (card.added_ms && (!earliest || *card.added_ms < *earliest)) earliest = card.added_ms;
  }
  const qint64 addedMs = earliest.value_or(services_.nowMs());

  // For each planned slot, a card whose id is already in the note keeps its own id, deck and
  // ordinal, while a new slot gets a fresh card. Both then take the shared picture, shapes, extra
  // and tags. suspended is either true or cleared, never false.
  for (const auto& slot : OcclusionCards::plan(note, wanted, existing)) {
    const auto found = std::find_if(existing.begin(), existing.end(), [&](const Server::Card& c) { return c.id == slot.id; });
    Server::Card card;
    if (found != existing.end()) {
      card = *found;
    } else {
      card.id = slot.id;
      card.deck_id = deckID;
      card.ordinal = slot.ordinal;
      card.note_type = QStringLiteral("image_occlusion");
      card.added_ms = addedMs;
      card.note_id = note;
    }
    card.media_id = mediaID;
    card.image_ratio = ratio;
    card.shapes = boxes;
    card.extra = extra;
    card.tags = tags;
    card.suspended = slot.suspended ? std::optional<bool>(true) : std::nullopt;
    local->upsertCard(card, services_.nowMs());
  }
  persistLocal();
  republishLocal();
  // Returns the number of wanted ordinals, not the number of slots planned.
  return static_cast<int>(wanted.size());
}

}  // namespace tessalo
