/*
 * Presents a Store's scheduling values to the settings page: every read-only property is
 * recomputed from the store on demand, and one changed signal, relayed from the store's own
 * signals, tells the page to re-read them all. The commit methods write through to the store only
 * when it is not signed in, then mark the page saved through SettingsActions. A store save error
 * that arrives later withdraws that mark.
 */
#include "SchedulingPaneModel.h"

#include "navigation/SettingsPane.h"

#include <cmath>
#include <limits>

namespace tessalo {

void SchedulingPaneModel::setStore(Store* store) {
  if (store_ == store) return;
  // Removes every connection from the old store to this object, the lambda below included, before
  // the new store is wired.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    // Any of these five store signals can change some property, so each one simply re-emits
    // changed.
    for (auto signal : {&Store::schedulingChanged, &Store::tunedChanged, &Store::fittingChanged,
                        &Store::reviewCountChanged, &Store::modeChanged}) {
      connect(store_, signal, this, &SchedulingPaneModel::changed);
    }
    // The file is written off the main thread: a write that fails after "Saved" showed takes it back.
    connect(store_, &Store::saveErrorChanged, this, [this] {
      if (store_ && !store_->saveError().isEmpty() && actions_ && actions_->target()) {
        actions_->target()->setSavedAt(std::nullopt);
      }
    });
  }
  // Both signals go out so the page re-reads the store pointer and every derived property.
  emit storeChanged();
  emit changed();
}

void SchedulingPaneModel::setActions(SettingsActions* actions) {
  if (actions_ == actions) return;
  actions_ = actions;
  emit actionsChanged();
}

bool SchedulingPaneModel::signedIn() const { return store_ && store_->mode() == Store::Mode::paired; }

// std::round takes halves away from zero: 0.875f gives 87.5 and then 88, and -0.875f gives -88.
// NaN gives 0, and infinities or huge values are pinned to the int limits before the cast.
int SchedulingPaneModel::percent(float fraction) {
  const double shown = std::round(static_cast<double>(fraction) * 100.0);
  if (std::isnan(shown)) return 0;
  if (shown <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (shown >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(shown);
}

// Without a store the field shows 90.
int SchedulingPaneModel::retention() const { return store_ ? percent(store_->desiredRetention()) : 90; }

int SchedulingPaneModel::newPerDay() const {
  // A store with no limit, or no store at all, falls back to 30; the value is then pinned into int
  // range.
  const qint64 limit = store_ ? store_->newPerDay().value_or(newPerDayDefault) : newPerDayDefault;
  return static_cast<int>(std::clamp<qint64>(limit, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString SchedulingPaneModel::fitTitle() const {
  return store_ && store_->tuned() ? QStringLiteral("Fitted to you") : QStringLiteral("Standard parameters");
}

QString SchedulingPaneModel::fitDetail() const {
  if (!store_) return {};
  if (store_->fitting()) return QStringLiteral("Fitting FSRS to your history on this device.");
  if (store_->tuned()) {
    return QStringLiteral("FSRS was fitted to your own history on this device. It fits again every 50 reviews.");
  }
  const qint64 reviews = store_->reviewCount();
  if (reviews >= Store::fitMinimum) return QStringLiteral("There is enough history to fit FSRS to you.");
  // Counts down to the store's minimum; one review short gives "1 more review", with no plural s.
  const qint64 more = Store::fitMinimum - reviews;
  return QString::number(more) + QStringLiteral(" more review") + (more == 1 ? QString() : QStringLiteral("s")) +
         QStringLiteral(" before FSRS is fitted to your own history.");
}

QString SchedulingPaneModel::fitButton() const {
  // There is no button without a store, while a fit runs, or before the review count reaches the
  // minimum.
  if (!store_ || store_->fitting() || store_->reviewCount() < static_cast<quint32>(Store::fitMinimum)) return {};
  return store_->tuned() ? QStringLiteral("Fit Again") : QStringLiteral("Fit Now");
}

QString SchedulingPaneModel::serverDetail() const {
  return store_ && store_->tuned() ? QStringLiteral("The server fitted FSRS to every answer on your account.")
                                   : QStringLiteral("The server fits FSRS to your answers once there are about 400.");
}

QString SchedulingPaneModel::newCardsDetail() const {
  const auto limit = store_ ? store_->newPerDay() : std::nullopt;
  // An absent limit, or no store, shows the no-limit sentence.
  if (!limit) return QStringLiteral("This server brings in every new card at once.");
  return QString::number(*limit) + QStringLiteral(" a day in each deck, set in Scheduling on the web.");
}

QUrl SchedulingPaneModel::webSchedulingURL() const {
  // Empty unless signed in. Otherwise the base is the account's URL when credentials exist, else
  // the site, giving "<base>/settings#scheduling".
  if (!signedIn()) return {};
  const auto credentials = store_->credentials();
  return WebLinks::account(credentials ? std::optional(credentials->baseURL) : std::nullopt,
                           QStringLiteral("scheduling"));
}

void SchedulingPaneModel::saved() {
  if (actions_ && store_ && store_->saveError().isEmpty()) actions_->saved();
}

void SchedulingPaneModel::commitRetention(int percent) {
  // Ignored when signed in, where the server holds the schedule; a value of 88 is stored as 0.88.
  if (!store_ || signedIn()) return;
  store_->setDesiredRetention(static_cast<float>(percent) / 100.0f);
  saved();
}

void SchedulingPaneModel::commitNewPerDay(int limit) {
  if (!store_ || signedIn()) return;
  store_->setNewPerDay(limit);
  saved();
}

void SchedulingPaneModel::fitNow() {
  if (store_) store_->fitIfDue(true);
}

}  // namespace tessalo
