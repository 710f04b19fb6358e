/*
 * Carries the open Settings pane across an update relaunch through a small JSON receipt file.
 * `remember` writes the receipt only while `settingsVisible` reports true and otherwise deletes
 * any old one; `consume` reads, checks and always deletes it; `restore` consumes the receipt in
 * `folder` and schedules `open` on the application's event loop. The statics `folder`,
 * `settingsVisible` and `pane` are shared state the application must set before `remember` runs.
 */
#include "SettingsUpdateResume.h"

#include "foundation/ReferenceDate.h"
#include "foundation/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

namespace tessalo {
namespace {

// An empty application name falls back to "App", so the receipt never lands directly in the
// generic data folder.
QString defaultFolder() {
  const QString name = QCoreApplication::applicationName();
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
         (name.isEmpty() ? QStringLiteral("App") : name);
}

QString receiptPath() { return QDir(SettingsUpdateResume::folder).filePath(QLatin1String(SettingsUpdateResume::fileName)); }

}  // namespace

QString SettingsUpdateResume::folder = defaultFolder();
// Until the application installs its own check, Settings counts as hidden, so `remember` only
// removes receipts.
std::function<bool()> SettingsUpdateResume::settingsVisible = [] { return false; };
QString SettingsUpdateResume::pane = QStringLiteral("general");

double SettingsUpdateResume::referenceSeconds(const QDateTime& moment) {
  // Seconds relative to `json::Codec<QDateTime>::referenceMs`, with milliseconds kept as a
  // fraction: a moment 1500 ms after that reference gives 1.5.
  return double(moment.toMSecsSinceEpoch() - json::Codec<QDateTime>::referenceMs) / 1000.0;
}

void SettingsUpdateResume::remember() {
  if (!settingsVisible()) {
    QFile::remove(receiptPath());
    return;
  }
  const QJsonObject receipt{{QStringLiteral("pane"), pane},
                            {QStringLiteral("writtenAt"), referenceSeconds(QDateTime::currentDateTimeUtc())}};
  std::optional<QString> failure = makeFolder(folder);
  // The file is written only when the folder exists; either failure is logged and nothing else
  // happens.
  if (!failure) failure = writeWholeFile(receiptPath(), QJsonDocument(receipt).toJson(QJsonDocument::Compact));
  if (failure) qWarning("Could not remember Settings for update: %s", qUtf8Printable(*failure));
}

std::optional<SettingsUpdateResume::Receipt> SettingsUpdateResume::consume(const QString& path, const QDateTime& now) {
  // The guard deletes the file on every return, so a bad, oversized or stale receipt is never read
  // twice.
  const auto removeAfter = qScopeGuard([&path] { QFile::remove(path); });
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Reading one byte past the limit tells a 4095-byte file, which is accepted, from a longer one,
  // which is rejected.
  const QByteArray bytes = file.read(sizeLimit + 1);
  if (bytes.size() > sizeLimit) return std::nullopt;
  const QJsonObject object = QJsonDocument::fromJson(bytes).object();
  const QJsonValue paneValue = object.value(QLatin1String("pane"));
  const QJsonValue written = object.value(QLatin1String("writtenAt"));
  if (!paneValue.isString() || !written.isDouble()) return std::nullopt;
  const Receipt receipt{paneValue.toString(), written.toDouble()};
  const double age = referenceSeconds(now) - receipt.writtenAt;
  // Example: written at 100 s, read at 699 s, the age is 599 and the receipt is accepted; read at
  // 700 s, the age is 600 and it is rejected.
  if (age < 0 || age >= freshSeconds || receipt.pane.isEmpty()) return std::nullopt;
  return receipt;
}

bool SettingsUpdateResume::restore(const std::function<void(const QString&)>& open) {
  const auto receipt = consume(receiptPath(), QDateTime::currentDateTimeUtc());
  if (!receipt) return false;
  // The lambda copies `open` and the pane word, so both outlive this call; the timer belongs to
  // the application instance.
  QTimer::singleShot(openDelayMs, QCoreApplication::instance(), [open, word = receipt->pane] { open(word); });
  return true;
}

}  // namespace tessalo
