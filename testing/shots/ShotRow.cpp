#include "ShotRow.h"

#include <algorithm>

namespace tessalo::shots {
namespace {

std::vector<ShotRow>& registry() {
  static std::vector<ShotRow> all;
  return all;
}

}  // namespace

QString ShotRow::name() const { return QString::fromUtf8(screen) + u'-' + QString::fromUtf8(state); }

ShotRegistrar::ShotRegistrar(std::initializer_list<ShotRow> rows) {
  registry().insert(registry().end(), rows.begin(), rows.end());
}

std::vector<ShotRow> rows() {
  auto sorted = registry();
  std::stable_sort(sorted.begin(), sorted.end(), [](const ShotRow& a, const ShotRow& b) { return a.name() < b.name(); });
  return sorted;
}

}  // namespace tessalo::shots
