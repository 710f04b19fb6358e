// The deck list's own texts around the tiles: the list head's buttons, the empty state of a
// collection without decks, and the footer's facts about the collection.
#pragma once

#include "StoreWatch.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class DeckListPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool local READ local NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)
  Q_PROPERTY(QStringList facts READ facts NOTIFY changed)

 public:
  explicit DeckListPageModel(QObject* parent = nullptr);

  Store* store() const { return watch_.store(); }
  void setStore(Store* store);
  bool active() const { return watch_.active(); }
  void setActive(bool active);

  // Local mode: "New Deck" shows in the head and the empty state.
  bool local() const { return local_; }
  bool empty() const { return empty_; }
  QString emptyText() const { return emptyText_; }
  // Local mode only; empty otherwise.
  QString emptyHint() const { return emptyHint_; }
  // The footer's lines, in order.
  QStringList facts() const { return facts_; }

 signals:
  void storeChanged();
  void activeChanged();
  void changed();

 private:
  void refresh();
  QStringList factsOf(const Store& store) const;

  StoreWatch watch_;
  bool local_ = true;
  bool empty_ = true;
  QString emptyText_;
  QString emptyHint_;
  QStringList facts_;
};

}  // namespace tessalo
