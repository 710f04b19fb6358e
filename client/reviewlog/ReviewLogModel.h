// The review log page: its scope (the whole collection or one deck), the rating filter, the
// scope's answers (`scoped`), the devices they come from, the facts line and which of the empty
// card, the nothing-matches card or the days is shown. It reloads when the page is shown and on
// every real change of the store's answer count, and regroups without reloading when the filter
// changes.
#pragma once

#include "ReviewLogRows.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class ReviewLogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  // The page is on show; a page shown again reloads.
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  // "collection", or "deck" with `deckId`.
  Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY scopeChanged)
  Q_PROPERTY(QString deckId READ deckId WRITE setDeckId NOTIFY scopeChanged)
  Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY filterChanged)
  Q_PROPERTY(QStringList filterTitles READ filterTitles CONSTANT)
  Q_PROPERTY(QString scopeName READ scopeName NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  // "empty" (no answer in the scope), "nothing" (none passes the filter) or "days".
  Q_PROPERTY(QString shown READ shown NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY scopeChanged)
  Q_PROPERTY(QString nothingText READ nothingText NOTIFY filterChanged)
  Q_PROPERTY(tessalo::ReviewLogRows* rows READ rows CONSTANT)
  // How many times the answers have been read: none until the page first shows what it holds.
  Q_PROPERTY(int reloads READ reloads NOTIFY changed)

 public:
  explicit ReviewLogModel(QObject* parent = nullptr);

  Store* store() const { return store_; }
  void setStore(Store* store);
  bool active() const { return active_; }
  void setActive(bool active);
  QString scope() const { return deckId_.isEmpty() ? QStringLiteral("collection") : QStringLiteral("deck"); }
  void setScope(const QString& scope);
  QString deckId() const { return deckId_; }
  void setDeckId(const QString& id);
  int filter() const { return static_cast<int>(filter_); }
  void setFilter(int raw);
  static QStringList filterTitles();

  QString scopeName() const { return scopeName_; }
  QString countText() const { return ReviewLogText::answers(scoped_->size()); }
  QString shown() const;
  QString emptyText() const;
  QString nothingText() const;
  ReviewLogRows* rows() { return &rows_; }
  int reloads() const { return reloads_; }

  // The state behind the page, for tests and benchmarks.
  const QList<Server::Review>& scoped() const { return *scoped_; }
  const QList<ReviewLogText::DaySpan>& days() const { return days_; }
  const QSet<QString>& own() const { return own_; }
  const QSet<QString>& devices() const { return devices_; }
  // The zone days are cut in: the system's unless a test sets another.
  void setZone(const QTimeZone& zone) { zone_ = zone; }

  // Reads the scope's answers again now (changes ask for one at the next turn).
  Q_INVOKABLE void reload();

 signals:
  void storeChanged();
  void activeChanged();
  void scopeChanged();
  void filterChanged();
  void changed();

 private:
  void regroup(bool sameAnswers);
  void countChanged();
  // One reload at the next turn, however many changes ask for it.
  void requestReload();
  void nameScope();
  QList<Server::Review> inDeck(const Server::Reviews& answers) const;

  QPointer<Store> store_;
  bool active_ = true;
  bool reloadQueued_ = false;
  QString deckId_;
  QString heldName_;
  ReviewLogText::Filter filter_ = ReviewLogText::Filter::all;
  std::shared_ptr<const QList<Server::Review>> scoped_ = std::make_shared<const QList<Server::Review>>();
  std::vector<qsizetype> order_;  // `scoped` newest first
  QList<ReviewLogText::DaySpan> days_;
  QSet<QString> own_;
  QSet<QString> devices_;
  QString scopeName_ = QStringLiteral("Whole collection");
  std::optional<quint32> loadedCount_;
  int reloads_ = 0;
  QTimeZone zone_ = QTimeZone::systemTimeZone();
  ReviewLogRows rows_;
};

}  // namespace tessalo
