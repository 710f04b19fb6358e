#include "ShotRow.h"

#include <QFileInfo>

#include <algorithm>

namespace tessalo::shots {
namespace {

std::vector<ShotRow>& registry() {
  static std::vector<ShotRow> all;
  return all;
}

}  // namespace

QString ShotRow::name() const { return QString::fromUtf8(screen) + u'-' + QString::fromUtf8(state); }

ShotRegistrar::ShotRegistrar(std::initializer_list<ShotRow> rows, std::source_location where) {
  const QString file = QFileInfo(QString::fromUtf8(where.file_name())).completeBaseName();
  for (ShotRow row : rows) {
    row.file = file;
    registry().push_back(std::move(row));
  }
}

std::vector<ShotRow> rows() {
  auto sorted = registry();
  std::stable_sort(sorted.begin(), sorted.end(), [](const ShotRow& a, const ShotRow& b) { return a.name() < b.name(); });
  return sorted;
}

const ShotRow* rowNamed(const QString& name) {
  for (const ShotRow& row : registry()) {
    if (row.name() == name) return &row;
  }
  return nullptr;
}

}  // namespace tessalo::shots
