// What a deck-browser view model does with the store's signals: it folds them into one refresh
// per turn of the event loop; while its page is covered it only notes that it is stale and
// refreshes once when shown again. A shown page also refreshes each minute (day words and the
// study day move with the clock) and one turn after a parameter fit ends.
#pragma once

#include "store/Store.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace tessalo {

class StoreWatch : public QObject {
  Q_OBJECT

 public:
  StoreWatch(QObject* owner, std::function<void()> refresh);

  Store* store() const { return store_; }
  // Connects to the store's signals and refreshes at once; returns false when it was already set.
  bool setStore(Store* store);
  bool active() const { return active_; }
  // A page shown again after being covered refreshes once if anything changed meanwhile.
  bool setActive(bool active);
  // Asks for one refresh at the next turn (or on showing, when covered).
  void changed();

  // The instant the store's clock reads now.
  qint64 nowMs() const;

 private:
  void run();

  std::function<void()> refresh_;
  QPointer<Store> store_;
  bool active_ = true;
  bool stale_ = false;
  bool queued_ = false;
  QTimer minute_;
};

}  // namespace tessalo
