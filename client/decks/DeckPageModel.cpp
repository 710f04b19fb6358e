/*
 * Keeps one deck page in step with the store. setDeckId fixes the id, and refresh rereads that
 * deck, its cards and its due queue into the text fields and the card list. readWebUrl recomputes
 * the web link only when the store, the deck or the store's mode changes. Each lookup goes by id,
 * so a renamed deck shows its new name, while a deck no longer in the store keeps the copy it was
 * opened with.
 */
#include "DeckPageModel.h"

#include "foundation/LocaleText.h"
#include "speech/SpeechLanguage.h"
#include "ViewModelFields.h"

namespace tessalo {

DeckPageModel::DeckPageModel(QObject* parent) : QObject(parent), watch_(this, [this] { refresh(); }) {}

void DeckPageModel::setStore(Store* store) {
  if (watch_.store() == store) return;
  // This removes only the old store's connections to this model; the watch's own connections
  // target the watch object and are handled by watch_.setStore.
  if (watch_.store()) disconnect(watch_.store(), nullptr, this, nullptr);
  if (store) connect(store, &Store::modeChanged, this, &DeckPageModel::readWebUrl);
  // The watch refreshes at once here, and readWebUrl then reads the link from the new store;
  // storeChanged follows both.
  watch_.setStore(store);
  readWebUrl();
  emit storeChanged();
}

void DeckPageModel::setActive(bool active) {
  if (watch_.setActive(active)) emit activeChanged();
}

void DeckPageModel::setDeckId(const QString& id) {
  if (opened_.id == id) return;
  // With no store, or no deck of that id, the page holds a placeholder deck carrying only the id.
  const auto found = watch_.store() ? watch_.store()->deck(id) : std::nullopt;
  opened_ = found.value_or(Server::Deck{id, QString(), {}, {}, {}, {}, {}});
  readWebUrl();
  // refresh also runs here because the watch refreshes only on store changes and store signals,
  // and it skips while the id is empty.
  refresh();
  emit deckIdChanged();
}

void DeckPageModel::setExporting(bool exporting) {
  if (assignField(exporting_, exporting)) emit changed();
}

Server::Deck DeckPageModel::currentDeck() const {
  const auto found = watch_.store() ? watch_.store()->deck(opened_.id) : std::nullopt;
  return found.value_or(opened_);
}

void DeckPageModel::readWebUrl() {
  const Store* store = watch_.store();
  // No store or no deck id gives an empty link, as does a store that returns no URL.
  const auto url = store && !opened_.id.isEmpty() ? store->webURL(currentDeck()) : std::nullopt;
  if (assignField(webUrl_, url.value_or(QUrl()))) emit changed();
}

QString DeckPageModel::factsName() const {
  // The card and due texts are always present; the read-in part is added only when the deck has a
  // language.
  QStringList parts{cardsText_, dueText_};
  if (!readIn_.isEmpty()) parts.append(readIn_);
  return parts.join(QStringLiteral(", "));
}

QString DeckPageModel::emptyText() const {
  return local_ ? QStringLiteral("Add a card and it goes into rotation the moment you study. It stays on this device, "
                                 "with no account and nothing to sync.")
                : QStringLiteral("Cards added on the web arrive here with the next sync.");
}

QString DeckPageModel::deleteButton() const {
  // For example, 1 gives "Delete 1 Card", while 0 and 5 give "Delete 0 Cards" and "Delete 5
  // Cards".
  return QStringLiteral("Delete ") + QString::number(cardCount_) + QStringLiteral(" Card") +
         (cardCount_ == 1 ? QString() : QStringLiteral("s"));
}

QString DeckPageModel::deleteMessage() {
  return QStringLiteral("The deck and its cards go. Every review you gave them stays in the log, because the log "
                        "is never rewritten.");
}

void DeckPageModel::refresh() {
  const Store* store = watch_.store();
  // Does nothing until both a store and a deck id are known.
  if (!store || opened_.id.isEmpty()) return;
  const Server::Deck deck = currentDeck();
  const QList<Server::Card> cards = store->cardsIn(deck);
  cards_.setCards(cards);
  const QLocale locale = LocaleText::userLocale();
  // The due count is the size of the store's queue for this deck.
  const int due = int(store->queue(deck).size());
  // A missing or blank language trims to empty, which leaves readIn empty and drops it from
  // factsName.
  const QString language = deck.language.value_or(QString()).trimmed();
  bool moved = assignField(name_, deck.name);
  moved |= assignField(language_, language);
  moved |= assignField(local_, store->mode() == Store::Mode::local);
  moved |= assignField(cardCount_, int(cards.size()));
  moved |= assignField(due_, due);
  moved |= assignField(cardsText_, LocaleText::counted(cards.size(), QStringLiteral("card"), locale));
  // A count of zero reads "nothing due" instead of a number.
  moved |= assignField(dueText_, due > 0 ? LocaleText::number(due, locale) + QStringLiteral(" due") : QStringLiteral("nothing due"));
  moved |= assignField(readIn_, language.isEmpty() ? QString()
                                                   : QStringLiteral("Read in ") + SpeechLanguage::displayName(language, locale));
  // A valid bringingHistory value means history is still arriving; it disables Study and shows the
  // history note.
  moved |= assignField(bringingHistory_, store->bringingHistory().isValid());
  if (moved) emit changed();
}

void DeckPageModel::deleteDeck() {
  // Deletes by the current deck's id, which is the id the page was opened with.
  if (watch_.store() && !opened_.id.isEmpty()) watch_.store()->deleteDeck(currentDeck().id);
}

}  // namespace tessalo
