// The report sheet: the message being written about one card, the send through the store, and
// its failure text. A fresh one each time the sheet opens. A send outlives the sheet: when it
// succeeds after the sheet was cancelled, the row still gets the record, if it still shows the
// card the report was about.
#pragma once

#include "ReportRowModel.h"

#include <QCoro/QCoroTask>

namespace tessalo {

class ReportSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::ReportRowModel* row READ row WRITE setRow NOTIFY changed)
  Q_PROPERTY(QString cardText READ cardText NOTIFY changed)
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
  Q_PROPERTY(bool sending READ sending NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY changed)

 public:
  explicit ReportSheetModel(QObject* parent = nullptr);

  ReportRowModel* row() const { return row_; }
  // Takes a copy of the row's card, the one the report is about.
  void setRow(ReportRowModel* row);
  // The card's front, else its text, else empty.
  QString cardText() const;
  QString message() const { return message_; }
  void setMessage(const QString& message);
  bool sending() const { return sending_; }
  QString error() const { return error_; }
  bool canSend() const { return !sending_ && card_ && !message_.trimmed().isEmpty(); }
  QString sendTitle() const { return sending_ ? QStringLiteral("Sending\u2026") : QStringLiteral("Send to Tobrin"); }

  Q_INVOKABLE void send();

 signals:
  void changed();
  // The report was taken: the sheet closes.
  void sent();

 private:
  QCoro::Task<void> run(QString message);

  QPointer<ReportRowModel> row_;
  QPointer<Store> store_;
  std::optional<Server::Card> card_;
  QString message_;
  bool sending_ = false;
  QString error_;
};

}  // namespace tessalo
