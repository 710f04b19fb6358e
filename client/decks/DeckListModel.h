// The deck tiles in the store's order, and the priorities card above them. A cold store takes
// long to count a deck, so tiles are filled a few at a time, one batch per turn of the event
// loop, and the window paints first; a tile not yet filled shows an empty pill.
#pragma once

#include "KeyedRows.h"
#include "StoreWatch.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

struct DeckTile {
  QString id;
  QString name;
  QString tag;       // "Priority", "Priority, after" or empty
  QString counts;    // "12 cards"
  QString readIn;    // "Read in Spanish" or empty
  QString glance;
  int mastery = -1;  // -1: none
  int due = 0;
  bool filled = false;
  bool operator==(const DeckTile&) const = default;
};

class DeckListModel : public KeyedRows<DeckTile> {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(bool prioritiesShown READ prioritiesShown NOTIFY prioritiesChanged)
  Q_PROPERTY(bool prioritiesEnabled READ prioritiesEnabled NOTIFY prioritiesChanged)
  Q_PROPERTY(QString prioritiesSentence READ prioritiesSentence NOTIFY prioritiesChanged)
  Q_PROPERTY(QStringList priorityDeckIds READ priorityDeckIds NOTIFY prioritiesChanged)
  Q_PROPERTY(QStringList priorityDeckNames READ priorityDeckNames NOTIFY prioritiesChanged)

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, TagRole, CountsRole, ReadInRole, GlanceRole, MasteryRole,
              DueTextRole, DueLitRole, DueNameRole, FilledRole, AccessibleNameRole };

  explicit DeckListModel(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  Store* store() const { return watch_.store(); }
  void setStore(Store* store);
  bool active() const { return watch_.active(); }
  void setActive(bool active);
  int count() const { return rowCount(); }

  bool prioritiesShown() const { return !priorityIds_.isEmpty(); }
  bool prioritiesEnabled() const { return prioritiesEnabled_; }
  QString prioritiesSentence() const { return prioritiesSentence_; }
  QStringList priorityDeckIds() const { return priorityIds_; }
  QStringList priorityDeckNames() const { return priorityNames_; }
  // True once every tile has its counts.
  bool filled() const { return unfilled_.isEmpty(); }

  // The pill's texts: "3 due" lit, or "Nothing due"; empty before the tile is filled.
  static QString dueText(const DeckTile& tile);

 signals:
  void storeChanged();
  void activeChanged();
  void countChanged();
  void prioritiesChanged();

 private:
  void refresh();
  void fillSome();
  DeckTile filledTile(const Server::Deck& deck, DeckTile tile) const;

  StoreWatch watch_;
  QStringList priorityIds_;
  QStringList priorityNames_;
  QString prioritiesSentence_;
  bool prioritiesEnabled_ = true;
  QStringList unfilled_;
  bool fillQueued_ = false;
};

}  // namespace tessalo
