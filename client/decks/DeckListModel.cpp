/*
 * Fills deck tiles in two passes. refresh, the StoreWatch callback, rebuilds the rows from the
 * store's decks with only the cheap fields, queues every deck id in unfilled_ and recomputes the
 * priorities card. fillSome then fills counts, glance, mastery and due for queued tiles until a
 * time budget runs out, and posts itself to the event loop for the rest. Between refreshes rows
 * are carried over by id, so a tile keeps its old counts until it is filled again; data derives
 * the due pill and the accessible name from the tile's fields on each read.
 */
#include "DeckListModel.h"

#include "decks/DeckGlanceWords.h"
#include "foundation/LocaleText.h"
#include "speech/SpeechLanguage.h"
#include "study/PriorityText.h"
#include "ViewModelFields.h"

#include <QElapsedTimer>
#include <QHash>

namespace tessalo {

namespace {

// Long enough to fill every warm tile in one turn, short enough that a cold one paints first.
constexpr qint64 fillBudgetMs = 8;

QString tagOf(const Server::Deck& deck) {
  const auto tier = deck.priorityTier();
  if (!tier) return {};
  // Tier 0 reads "Priority" and any other tier "Priority, after"; a deck without a tier gets no
  // tag.
  return *tier == 0 ? QStringLiteral("Priority") : QStringLiteral("Priority, after");
}

QString readInOf(const Server::Deck& deck) {
  const QString language = deck.language.value_or(QString()).trimmed();
  if (language.isEmpty()) return {};
  // Names the base language of the deck's code; when no name is known the untrimmed code itself is
  // shown.
  return QStringLiteral("Read in ") +
         LocaleText::baseLanguageName(SpeechLanguage::base(language)).value_or(*deck.language);
}

}  // namespace

DeckListModel::DeckListModel(QObject* parent) : KeyedRows<DeckTile>(parent), watch_(this, [this] { refresh(); }) {}

void DeckListModel::setStore(Store* store) {
  if (watch_.setStore(store)) emit storeChanged();
}

void DeckListModel::setActive(bool active) {
  if (watch_.setActive(active)) emit activeChanged();
}

QString DeckListModel::dueText(const DeckTile& tile) {
  if (!tile.filled) return {};
  // Zero or a negative count shows "Nothing due"; a count of 3 shows "3 due".
  if (tile.due <= 0) return QStringLiteral("Nothing due");
  return LocaleText::number(tile.due) + QStringLiteral(" due");
}

QVariant DeckListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const DeckTile& tile = rows_[index.row()];
  switch (role) {
    case IdRole: return tile.id;
    case Qt::DisplayRole:
    case NameRole: return tile.name;
    case TagRole: return tile.tag;
    case CountsRole: return tile.counts;
    case ReadInRole: return tile.readIn;
    case GlanceRole: return tile.glance;
    case MasteryRole: return tile.mastery;
    case DueTextRole: return dueText(tile);
    case DueLitRole: return tile.filled && tile.due > 0;
    // Reads the same text as DueTextRole.
    case DueNameRole: return dueText(tile);
    case FilledRole: return tile.filled;
    // For example "Spanish, Priority, 12 cards, 3 due"; a tile not yet filled reads only its name
    // and tag.
    case AccessibleNameRole: {
      QStringList parts{tile.name};
      if (!tile.tag.isEmpty()) parts.append(tile.tag);
      if (tile.filled) parts << tile.counts << dueText(tile);
      return parts.join(QStringLiteral(", "));
    }
  }
  return {};
}

QHash<int, QByteArray> DeckListModel::roleNames() const {
  return {{IdRole, "deckId"},       {NameRole, "name"},       {TagRole, "tag"},
          {CountsRole, "counts"},   {ReadInRole, "readIn"},   {GlanceRole, "glance"},
          {MasteryRole, "mastery"}, {DueTextRole, "dueText"}, {DueLitRole, "dueLit"},
          {DueNameRole, "dueName"}, {FilledRole, "filled"},   {AccessibleNameRole, "accessibleName"}};
}

void DeckListModel::refresh() {
  const Store* store = watch_.store();
  if (!store) return;
  QHash<QString, const DeckTile*> before;
  // These pointers point into rows_ and hold only until replaceRows runs, so they are all read in
  // the loop below before it.
  for (const DeckTile& tile : rows_) before.insert(tile.id, &tile);
  std::vector<DeckTile> next;
  next.reserve(store->decks().size());
  // Every deck is queued again, filled or not, since its counts may have moved since it was last
  // filled.
  unfilled_.clear();
  for (const Server::Deck& deck : store->decks()) {
    // Until its turn comes a tile keeps what it showed, so a refresh does not blank the list.
    DeckTile tile = before.contains(deck.id) ? *before.value(deck.id) : DeckTile{};
    tile.id = deck.id;
    tile.name = deck.name;
    tile.tag = tagOf(deck);
    tile.readIn = readInOf(deck);
    next.push_back(std::move(tile));
    unfilled_.append(deck.id);
  }
  const int oldCount = rowCount();
  replaceRows(std::move(next));
  if (oldCount != rowCount()) emit countChanged();

  QStringList ids;
  QStringList names;
  // The card sits above the tiles: no tiles, no card.
  for (const Server::Deck& deck : store->decks().isEmpty() ? QList<Server::Deck>() : store->priorityDecks()) {
    ids.append(deck.id);
    names.append(deck.name);
  }
  bool moved = assignField(priorityIds_, ids);
  moved |= assignField(priorityNames_, names);
  moved |= assignField(prioritiesSentence_, PriorityText::sentence(names) +
                                                QStringLiteral(", mixed into one session, the first ones first."));
  // Priorities are turned off while the store is bringing history across, that is while
  // bringingHistory holds a value.
  moved |= assignField(prioritiesEnabled_, !store->bringingHistory().isValid());
  if (moved) emit prioritiesChanged();
  // Called directly so the first batch lands in the same turn as the refresh.
  fillSome();
}

DeckTile DeckListModel::filledTile(const Server::Deck& deck, DeckTile tile) const {
  const Store& store = *watch_.store();
  const QLocale locale = LocaleText::userLocale();
  const Store::Glance glance = store.glance(deck);
  tile.counts = LocaleText::counted(store.cardCount(deck), QStringLiteral("card"), locale);
  tile.glance = DeckGlanceWords::line(glance.studiedMs, glance.updatedMs, watch_.nowMs(), QTimeZone::systemTimeZone(), locale);
  tile.mastery = glance.mastery.value_or(-1);
  // The due count is the length of the deck's queue.
  tile.due = int(store.queue(deck).size());
  tile.filled = true;
  return tile;
}

void DeckListModel::fillSome() {
  // Clearing the flag first lets this call queue the next one when tiles remain.
  fillQueued_ = false;
  const Store* store = watch_.store();
  if (!store) return;
  QElapsedTimer clock;
  clock.start();
  // The budget is checked before each tile, so every call fills at least one, and a single slow
  // tile can run past 8 ms.
  while (!unfilled_.isEmpty() && clock.elapsed() < fillBudgetMs) {
    const QString id = unfilled_.takeFirst();
    const auto deck = store->deck(id);
    // A deck that left the store after it was queued is dropped from the queue.
    if (!deck) continue;
    // Each row with that id is rebuilt from its current contents, so fields set by refresh are
    // kept and only the counted ones change.
    for (int i = 0; i < rowCount(); ++i) {
      if (rows_[i].id == id) changeRow(i, filledTile(*deck, rows_[i]));
    }
  }
  // The remaining tiles wait for a later turn of the event loop, so the window can paint between
  // batches.
  if (!unfilled_.isEmpty() && !fillQueued_) {
    fillQueued_ = true;
    QMetaObject::invokeMethod(this, &DeckListModel::fillSome, Qt::QueuedConnection);
  }
}

}  // namespace tessalo
