// The rows of a deck page's card list, in the store's order: each card's question, detail line
// and, for a cloze card, its ordinal pill. Rows keep their identity by card id, so an edited card
// changes its row in place.
#pragma once

#include "KeyedRows.h"
#include "service/Server.h"

#include <QtQml/qqmlregistration.h>

namespace tessalo {

struct CardRow {
  QString id;
  QString question;
  QString detail;
  QString pill;
  bool operator==(const CardRow&) const = default;
};

class DeckCardListModel : public KeyedRows<CardRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A deck page's cards")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { IdRole = Qt::UserRole + 1, QuestionRole, DetailRole, PillRole };

  explicit DeckCardListModel(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return rowCount(); }

  void setCards(const QList<Server::Card>& cards);

  // The row's main line: "Image, mask N" for a picture card, else the front, else the cloze
  // text with its answers in place, else "Untitled".
  static QString question(const Server::Card& card);
  // The second line: back, a picture card's extra and "Image occlusion", tags; empty for none.
  static QString detail(const Server::Card& card);

 signals:
  void countChanged();
};

}  // namespace tessalo
