/*
 * Drives the review log page: it reads the scope's answers from the store, narrows them to one
 * deck when a deck id is set, notes the devices they came from, orders them newest first and hands
 * a day grouping to the rows model. Setting a store, showing the page, changing the deck and
 * answer-count changes all go through requestReload, which queues a single reload for the next
 * event-loop turn. Reload then calls nameScope and regroup, in that order. A filter change only
 * regroups the same answers, so the rows keep the intervals they already fetched.
 */
#include "ReviewLogModel.h"

#include <QMetaObject>

namespace tessalo {

ReviewLogModel::ReviewLogModel(QObject* parent) : QObject(parent) {}

void ReviewLogModel::setStore(Store* store) {
  if (store_ == store) return;
  // Drops every connection from the old store to this model, so a replaced store's signals no
  // longer reach it.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    connect(store_, &Store::reviewCountChanged, this, &ReviewLogModel::countChanged);
    // A deck renamed in the store updates scopeName without rereading the answers.
    connect(store_, &Store::decksChanged, this, &ReviewLogModel::nameScope);
  }
  emit storeChanged();
  requestReload();
}

void ReviewLogModel::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit activeChanged();
  // Hiding reloads nothing, and reload returns early while inactive, so showing the page again
  // queues one reload that picks up any change made while hidden.
  if (active_) requestReload();
}

void ReviewLogModel::setScope(const QString& scope) {
  if (scope == QLatin1String("collection")) setDeckId(QString());
}

void ReviewLogModel::setDeckId(const QString& id) {
  if (deckId_ == id) return;
  deckId_ = id;
  // The held name belongs to the old deck; clearing it keeps nameScope from showing it for a new
  // deck the store cannot find.
  heldName_.clear();
  emit scopeChanged();
  requestReload();
}

void ReviewLogModel::setFilter(int raw) {
  const auto filter = ReviewLogText::filter(raw);
  // An out-of-range raw value such as 7 gives no filter and is ignored, as is the filter already
  // set.
  if (!filter || *filter == filter_) return;
  filter_ = *filter;
  emit filterChanged();
  regroup(true);
}

QStringList ReviewLogModel::filterTitles() {
  QStringList titles;
  for (const auto filter : ReviewLogText::allFilters) titles.append(ReviewLogText::title(filter));
  return titles;
}

QString ReviewLogModel::shown() const {
  // scoped_ is never null: it starts as an empty shared list and reload only replaces it.
  if (scoped_->isEmpty()) return QStringLiteral("empty");
  return days_.isEmpty() ? QStringLiteral("nothing") : QStringLiteral("days");
}

QString ReviewLogModel::emptyText() const {
  return deckId_.isEmpty() ? QStringLiteral("Answers show up here as you study.")
                           : QStringLiteral("Answers to this deck's cards show up here as you study.");
}

QString ReviewLogModel::nothingText() const {
  return QStringLiteral("No ") + ReviewLogText::title(filter_) + QStringLiteral(" answers here.");
}

void ReviewLogModel::countChanged() {
  // loadedCount_ is empty until the first reload, so the first count signal always reloads; a
  // signal repeating the loaded count, say 120 after a reload at 120, does nothing.
  if (!store_ || loadedCount_ == store_->reviewCount()) return;
  requestReload();
}

void ReviewLogModel::requestReload() {
  // However many changes arrive in one turn, only one reload is queued; reload clears the flag
  // first, so later changes can queue again.
  if (reloadQueued_) return;
  reloadQueued_ = true;
  QMetaObject::invokeMethod(this, &ReviewLogModel::reload, Qt::QueuedConnection);
}

void ReviewLogModel::nameScope() {
  QString name = QStringLiteral("Whole collection");
  if (!deckId_.isEmpty()) {
    const auto deck = store_ ? store_->deck(deckId_) : std::nullopt;
    // When the deck is no longer found, the last name seen stays as the scope name.
    if (deck) heldName_ = deck->name;
    name = heldName_;
  }
  if (scopeName_ == name) return;
  scopeName_ = name;
  emit changed();
}

void ReviewLogModel::reload() {
  reloadQueued_ = false;
  // The flag is cleared before this early return, so a later show or store change can queue again.
  if (!store_ || !active_) return;
  ++reloads_;
  loadedCount_ = store_->reviewCount();
  const Server::Reviews all = store_->reviewEvents();
  // A new shared list rather than an edit in place: the rows model keeps the old pointer in its
  // grouping until regroup hands it this one.
  scoped_ = std::make_shared<const QList<Server::Review>>(deckId_.isEmpty() ? all.toList() : inDeck(all));
  own_ = store_->ownDeviceIDs();
  devices_.clear();
  // Answers of one device come in long runs: each run's id is lower-cased once.
  const CompactId* previous = nullptr;
  // Only consecutive repeats are skipped and the set removes the rest: devices A, A, B, A make
  // three inserts and two ids.
  for (const auto& answer : *scoped_) {
    if (previous && *previous == answer.device_id) continue;
    previous = &answer.device_id;
    devices_.insert(answer.device_id.toString().toLower());
  }
  order_ = ReviewLogText::newestFirst(*scoped_);
  nameScope();
  regroup(false);
}

QList<Server::Review> ReviewLogModel::inDeck(const Server::Reviews& answers) const {
  // Each card is looked up once, however many answers it has.
  QHash<CompactId, bool> member;
  QList<Server::Review> kept;
  for (const auto& answer : answers) {
    auto found = member.constFind(answer.card_id);
    if (found == member.constEnd()) {
      const auto card = store_->card(answer.card_id.toString());
      // A card missing from the store counts as outside the deck, so a deck scope drops its
      // answers while the collection scope keeps them.
      found = member.insert(answer.card_id, card && card->deck_id == deckId_);
    }
    if (*found) kept.append(answer);
  }
  return kept;
}

void ReviewLogModel::regroup(bool sameAnswers) {
  if (!store_) return;
  const auto& clock = store_->services().nowMs;
  // The store's clock, when set, decides what counts as today; otherwise the system clock does.
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock ? clock() : QDateTime::currentMSecsSinceEpoch(), zone_);
  ReviewLogRows::Grouping grouping;
  grouping.store = store_;
  grouping.answers = scoped_;
  // daySpans fills grouping.kept with the positions that pass the filter; days_ keeps a copy of
  // the spans for shown().
  grouping.days = ReviewLogText::daySpans(*scoped_, order_, filter_, now, zone_, grouping.kept);
  grouping.own = own_;
  // Answers from a single device get no device label.
  grouping.devicesShown = devices_.size() > 1;
  grouping.zone = zone_;
  days_ = grouping.days;
  // After a reload sameAnswers is false, so the rows drop every interval fetched for the old
  // answers.
  rows_.show(std::move(grouping), sameAnswers);
  emit changed();
}

}  // namespace tessalo
