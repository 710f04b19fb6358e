/*
 * Derives the deck list's local flag, empty-state texts and footer facts from the store. The
 * StoreWatch calls refresh at once when a store is set and later once per batch of store signals
 * or minute tick. Every field goes through assignField, so `changed` is emitted only when at least
 * one value really differs.
 */
#include "DeckListPageModel.h"

#include "foundation/LocaleText.h"
#include "ViewModelFields.h"

namespace tessalo {

// The watch calls refresh on this model; nothing is computed until a store is set.
DeckListPageModel::DeckListPageModel(QObject* parent) : QObject(parent), watch_(this, [this] { refresh(); }) {}

void DeckListPageModel::setStore(Store* store) {
  // The watch returns false for the store it already holds, so assigning the same store again
  // emits nothing.
  if (watch_.setStore(store)) emit storeChanged();
}

void DeckListPageModel::setActive(bool active) {
  if (watch_.setActive(active)) emit activeChanged();
}

// The review count line always comes first; then optional lines for fitted parameters and for the
// upload result; then at most one line on where the collection stands.
QStringList DeckListPageModel::factsOf(const Store& store) const {
  const QLocale locale = LocaleText::userLocale();
  QStringList facts{LocaleText::counted(store.reviewCount(), QStringLiteral("review"), locale) +
                    QStringLiteral(" in this collection")};
  if (store.tuned()) facts.append(QStringLiteral("Scheduled with parameters fitted to you."));
  // The upload line needs a result that moved at least one card; a result with zero cards adds
  // nothing, however many decks it names.
  if (const auto& handed = store.uploadResult(); handed && handed->cards > 0) {
    facts.append(QStringLiteral("Brought ") + LocaleText::counted(handed->cards, QStringLiteral("card"), locale) +
                 QStringLiteral(" and ") + LocaleText::counted(handed->decks, QStringLiteral("deck"), locale) +
                 QStringLiteral(" up from this device."));
  }
  // The branches exclude each other: local mode wins over pending uploads, and pending uploads win
  // over the last sync time; a paired store that never synced and has nothing pending adds no
  // line.
  if (store.mode() == Store::Mode::local) {
    facts.append(QStringLiteral("On this device only."));
  } else if (store.pendingUploads() > 0) {
    facts.append(QString::number(store.pendingUploads()) +
                 QStringLiteral(" waiting to upload. They are already counted here."));
  } else if (store.lastSyncedAt().isValid()) {
    facts.append(QStringLiteral("Synced ") +
                 LocaleText::shortTime(store.lastSyncedAt(), QTimeZone::systemTimeZone(), locale));
  }
  return facts;
}

void DeckListPageModel::refresh() {
  const Store* store = watch_.store();
  // Without a store the previous texts are left as they were.
  if (!store) return;
  const bool local = store->mode() == Store::Mode::local;
  // `|=` rather than `||`, so every later assignment still runs after the first one reports a
  // change.
  bool moved = assignField(local_, local);
  moved |= assignField(empty_, store->decks().isEmpty());
  moved |= assignField(emptyText_, local ? QStringLiteral("Make a deck and start adding cards. Everything stays on this "
                                                          "device: no account, no server, nothing to pay for.")
                                         : QStringLiteral("Decks made or imported on the web arrive here with the next sync."));
  moved |= assignField(emptyHint_, local ? QStringLiteral("Signing in adds syncing between your devices, the web client, "
                                                          "the shared catalog and importing from Anki.")
                                         : QString());
  // The facts are rebuilt on each refresh, including the minute tick that can move the sync time
  // text; the list comparison keeps `changed` quiet when nothing differs.
  moved |= assignField(facts_, factsOf(*store));
  if (moved) emit changed();
}

}  // namespace tessalo
