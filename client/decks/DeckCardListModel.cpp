/*
 * Builds the card list's rows from server cards: setCards turns each card into a CardRow with a
 * question line, a detail line and a cloze pill, then hands the whole list to the inherited
 * replaceRows. data and roleNames expose those row fields to QML, and countChanged fires only when
 * the number of rows moves.
 */
#include "DeckCardListModel.h"

#include "pictures/Occlusion.h"

#include <QRegularExpression>

namespace tessalo {

namespace {

bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

bool isPicture(const Server::Card& card) { return card.note_type == QStringLiteral("image_occlusion"); }

}  // namespace

DeckCardListModel::DeckCardListModel(QObject* parent) : KeyedRows<CardRow>(parent) {}

QString DeckCardListModel::question(const Server::Card& card) {
  // The mask number is the position of the card's ordinal among the ordinals Occlusion::ordinals
  // lists from its shapes, counted from 1; an ordinal not in that list shows as mask 1. For
  // example, ordinals [3, 5, 8] and ordinal 5 give "Image, mask 2".
  if (isPicture(card)) {
    const QList<qint64> ordinals = Occlusion::ordinals(card.shapes.value_or(QList<Server::Card::Shape>()));
    const qsizetype at = ordinals.indexOf(card.ordinal);
    return QStringLiteral("Image, mask ") + QString::number(at < 0 ? 1 : at + 1);
  }
  if (present(card.front)) return *card.front;
  if (!card.text) return QStringLiteral("Untitled");
  // Matches a deletion {{cN::answer}} or {{cN::answer::hint}} and keeps only the answer, so
  // "{{c1::Paris::city}} is big" reads "Paris is big".
  static const QRegularExpression deletion(QStringLiteral("\\{\\{c\\d+::([^:}]*)(::[^}]*)?\\}\\}"));
  QString text = *card.text;
  return text.replace(deletion, QStringLiteral("\\1"));
}

QString DeckCardListModel::detail(const Server::Card& card) {
  QStringList parts;
  if (present(card.back)) parts.append(*card.back);
  if (isPicture(card)) {
    if (present(card.extra)) parts.append(*card.extra);
    parts.append(QStringLiteral("Image occlusion"));
  }
  if (!card.tags.isEmpty()) parts.append(card.tags);
  return parts.join(QStringLiteral(" \u00b7 "));
}

void DeckCardListModel::setCards(const QList<Server::Card>& cards) {
  std::vector<CardRow> next;
  next.reserve(cards.size());
  for (const Server::Card& card : cards) {
    // Only a cloze note gets a pill, "c" plus its ordinal, so ordinal 2 gives "c2"; every other
    // card gets an empty pill.
    const bool cloze = card.note_type == QStringLiteral("cloze");
    next.push_back({card.id, question(card), detail(card),
                    cloze ? QStringLiteral("c") + QString::number(card.ordinal) : QString()});
  }
  // The count is taken before and after the replacement so countChanged fires only when rows are
  // added or removed, not when rows change in place.
  const int before = rowCount();
  replaceRows(std::move(next));
  if (before != rowCount()) emit countChanged();
}

QVariant DeckCardListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const CardRow& row = rows_[index.row()];
  switch (role) {
    case IdRole: return row.id;
    // DisplayRole shares the question so a plain view still shows the row's main line.
    case Qt::DisplayRole:
    case QuestionRole: return row.question;
    case DetailRole: return row.detail;
    case PillRole: return row.pill;
  }
  return {};
}

QHash<int, QByteArray> DeckCardListModel::roleNames() const {
  return {{IdRole, "cardId"}, {QuestionRole, "question"}, {DetailRole, "detail"}, {PillRole, "pill"}};
}

}  // namespace tessalo
