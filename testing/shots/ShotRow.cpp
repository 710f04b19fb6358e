/*
 * Keeps every row that the registrars add, lists them sorted by name, and finds one by name. It
 * also gives the waits a row needs, limited to a minute; a wait that runs out sets a flag that
 * `gaveUpWaiting` reads once.
 */
#include "ShotRow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace tessalo::shots {
namespace {

std::vector<ShotRow>& registry() {
  static std::vector<ShotRow> all;
  return all;
}

bool& gaveUp() {
  static bool given = false;
  return given;
}

}  // namespace

// Runs events until `done` holds. After 60 s it sets the flag and returns instead of failing.
void waitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(60'000);
  while (!done()) {
    if (deadline.hasExpired()) {
      gaveUp() = true;
      return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// Reads and clears the flag in one step, so each timeout is reported once. `Shot::open` calls it
// first, which drops a flag left by the row before.
bool gaveUpWaiting() { return std::exchange(gaveUp(), false); }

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
  // Stable, so rows with the same name keep the order they were registered in.
  std::stable_sort(sorted.begin(), sorted.end(), [](const ShotRow& a, const ShotRow& b) { return a.name() < b.name(); });
  return sorted;
}

const ShotRow* rowNamed(const QString& name) {
  // Searches in registration order, so with duplicate names the first one registered wins.
  for (const ShotRow& row : registry()) {
    if (row.name() == name) return &row;
  }
  return nullptr;
}

}  // namespace tessalo::shots
