// The report row under a studied card: the line telling what the user reported about the card
// and how the service answered (the record sent from this row while the card is on show, else the
// card's own report), and whether the report sheet is open.
#pragma once

#include "store/Store.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessalo {

class ReportRowModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY changed)
  Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY changed)
  Q_PROPERTY(QString line READ line NOTIFY changed)
  // "moss" for a fixed report, otherwise "ink2".
  Q_PROPERTY(QString lineColor READ lineColor NOTIFY changed)
  Q_PROPERTY(bool writing READ writing WRITE setWriting NOTIFY changed)

 public:
  explicit ReportRowModel(QObject* parent = nullptr);

  Store* store() const { return store_; }
  void setStore(Store* store);
  QString cardId() const { return cardId_; }
  // Another card forgets the record sent for the one before.
  void setCardId(const QString& id);
  bool writing() const { return writing_; }
  void setWriting(bool writing);

  std::optional<Server::Card> card() const;
  // The record sent from this row, else the card's own.
  std::optional<Server::Card::ReportRef> shownReport() const;
  QString line() const;
  QString lineColor() const;
  // The record a send for `cardId` returned; kept only while that card is on show.
  void deliver(const QString& cardId, const Server::Card::ReportRef& sent);

  static QString line(const Server::Card::ReportRef& report);
  static QString lineColor(const Server::Card::ReportRef& report);

 signals:
  void changed();

 private:
  QPointer<Store> store_;
  QString cardId_;
  std::optional<Server::Card::ReportRef> sent_;
  bool writing_ = false;
};

}  // namespace tessalo
