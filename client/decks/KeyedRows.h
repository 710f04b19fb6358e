// A list model whose rows carry a key (`Row::id`). Replacing the rows changes kept rows in place,
// removes and inserts the others, and resets only when kept rows changed their order, so a view
// keeps its delegates, focus and scroll position across refreshes.
#pragma once

#include <QAbstractListModel>
#include <QSet>

#include <vector>

namespace tessalo {

template <class Row>
class KeyedRows : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  const std::vector<Row>& rows() const { return rows_; }

 protected:
  void replaceRows(std::vector<Row> next) {
    QSet<QString> kept;
    for (const Row& row : next) kept.insert(row.id);
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
      if (kept.contains(rows_[i].id)) continue;
      beginRemoveRows({}, i, i);
      rows_.erase(rows_.begin() + i);
      endRemoveRows();
    }
    if (!keepsOrder(next)) {
      beginResetModel();
      rows_ = std::move(next);
      endResetModel();
      return;
    }
    for (int i = 0; i < int(next.size()); ++i) {
      if (i >= int(rows_.size()) || rows_[i].id != next[i].id) {
        beginInsertRows({}, i, i);
        rows_.insert(rows_.begin() + i, std::move(next[i]));
        endInsertRows();
      } else {
        changeRow(i, std::move(next[i]));
      }
    }
  }

  void changeRow(int i, Row row) {
    if (rows_[i] == row) return;
    rows_[i] = std::move(row);
    emit dataChanged(index(i), index(i));
  }

  std::vector<Row> rows_;

 private:
  // Whether the rows still here come in the same order in `next`.
  bool keepsOrder(const std::vector<Row>& next) const {
    QSet<QString> present;
    for (const Row& row : rows_) present.insert(row.id);
    std::size_t at = 0;
    for (const Row& row : next) {
      if (!present.contains(row.id)) continue;
      if (at >= rows_.size() || rows_[at].id != row.id) return false;
      ++at;
    }
    return at == rows_.size();
  }
};

}  // namespace tessalo
