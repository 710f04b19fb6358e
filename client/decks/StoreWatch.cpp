/*
 * The watch is a child of its owner and is destroyed with it. The store is held in a QPointer, so
 * a destroyed store reads as null. Requests funnel through changed, which marks the watch stale
 * while it is inactive and otherwise queues a single run.
 */
#include "StoreWatch.h"

namespace tessalo {

StoreWatch::StoreWatch(QObject* owner, std::function<void()> refresh) : QObject(owner), refresh_(std::move(refresh)) {
  minute_.setInterval(60'000);
  // The minute tick goes through changed, so a covered page only marks itself stale.
  connect(&minute_, &QTimer::timeout, this, &StoreWatch::changed);
}

bool StoreWatch::setStore(Store* store) {
  if (store_ == store) return false;
  // This drops every connection from the old store to this watch, including the fittingChanged
  // lambda, whose context is this watch.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    for (auto signal : {&Store::phaseChanged, &Store::modeChanged, &Store::decksChanged, &Store::cardsChanged,
                        &Store::reviewCountChanged, &Store::lastSyncedAtChanged, &Store::syncingChanged,
                        &Store::pendingUploadsChanged, &Store::tunedChanged, &Store::offlineChanged,
                        &Store::clockAheadChanged, &Store::sessionExpiredChanged, &Store::saveErrorChanged,
                        &Store::loadProblemChanged, &Store::keptCopyChanged, &Store::bringingHistoryChanged,
                        &Store::uploadedChanged, &Store::studyChanged}) {
      connect(store_, signal, this, &StoreWatch::changed);
    }
    // The refitted engine lands after `fitting` turns false, and new settings emit nothing.
    connect(store_, &Store::fittingChanged, this, [this] {
      // The zero-delay timer moves the request past the current event; changed then queues the
      // refresh itself.
      if (!store_->fitting()) QTimer::singleShot(0, this, &StoreWatch::changed);
    });
    minute_.start();
  } else {
    minute_.stop();
  }
  // This refresh runs at once, whether or not the page is active and even for a null store, so the
  // refresh functions must handle a missing store.
  if (refresh_) refresh_();
  return true;
}

bool StoreWatch::setActive(bool active) {
  if (active_ == active) return false;
  active_ = active;
  // Showing a stale page queues one refresh; stale_ is cleared only when run executes.
  if (active_ && stale_) changed();
  return true;
}

void StoreWatch::changed() {
  if (!active_) {
    stale_ = true;
    return;
  }
  // Any number of signals in one turn leave a single queued run.
  if (queued_) return;
  queued_ = true;
  QMetaObject::invokeMethod(this, &StoreWatch::run, Qt::QueuedConnection);
}

void StoreWatch::run() {
  queued_ = false;
  // The page may have been covered between queuing and running, so the flag is checked again.
  if (!active_) {
    stale_ = true;
    return;
  }
  stale_ = false;
  if (store_ && refresh_) refresh_();
}

qint64 StoreWatch::nowMs() const {
  // Uses the store's injected clock when it is set, and the system clock otherwise or without a
  // store.
  return store_ && store_->services().nowMs ? store_->services().nowMs() : StoreServices::systemNowMs();
}

}  // namespace tessalo
