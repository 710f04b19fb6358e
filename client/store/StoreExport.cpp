// Export of one deck or the whole collection as an Anki package in a scratch folder of its own:
// downloaded from the web service when signed in, written by the engine from the export source
// document when the collection is kept here. Only folders this process made are ever removed.
#include "Store.h"

#include "foundation/Background.h"
#include "foundation/SafeFile.h"
#include "store/ExportSource.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QTimeZone>
#include <QUuid>

namespace tessalo {
namespace {

// The scratch folders made by this process and not yet discarded.
QMutex scratchLock;
// A function-local static, touched only while scratchLock is held.
QSet<QString>& scratchFolders() {
  static QSet<QString> folders;
  return folders;
}

// Takes the folder out of the set under the lock and deletes it outside the lock. A folder not in
// the set is never deleted, so a second discard of the same package does nothing.
void removeScratch(const QString& folder) {
  {
    QMutexLocker hold(&scratchLock);
    if (!scratchFolders().remove(folder)) return;
  }
  QDir(folder).removeRecursively();
}

}  // namespace

QCoro::Task<QString> Store::exportFile(std::optional<Server::Deck> deck) {
  // Queued file writes finish before the export starts.
  writer_.flush();
  // Tells, after each await, whether the store still exists; recordHere and the host lookup check
  // it before touching the store.
  QPointer<Store> self(this);
  const QString folder = QDir(QDir::tempPath()).absoluteFilePath(
      QStringLiteral("Tessalo Export ") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  // A true result from makeFolder is treated as failure.
  if (makeFolder(folder)) throw FileError(QStringLiteral("The export folder could not be made at ") + folder + u'.');
  {
    QMutexLocker hold(&scratchLock);
    // Registered before any work, so the failure path below can remove it.
    scratchFolders().insert(folder);
  }
  const QString package =
      folder + u'/' + ExportNaming::filename(deck ? std::optional<QString>(deck->name) : std::nullopt);
  const QString label = deck ? QStringLiteral("deck ") + deck->id : QStringLiteral("everything");
  const auto recordHere = [this, self](const QString& kind, const QString& detail, bool error) {
    if (self) record(kind, detail, error);
  };

  try {
    if (mode_ == Mode::paired) {
      // Named first: a conditional inside the awaited call is miscompiled by some compilers.
      std::optional<QString> deckID;
      if (deck) deckID = deck->id;
      co_await server_.downloadExport(deckID, package);
      // The size is clamped at zero so the log never shows a negative count.
      const qint64 size = std::max<qint64>(QFileInfo(package).size(), 0);
      recordHere(QStringLiteral("export.downloaded"),
                 label + QStringLiteral(" from ") + (self ? hostOf(credentials(), QStringLiteral("?")) : QStringLiteral("?")) +
                     QStringLiteral(": %1 bytes").arg(size),
                 false);
    } else {
      // The source document and paths are built on this thread; the background job only receives
      // copied strings.
      const std::string source =
          ExportSource::local(open_->local, services_.nowMs(), QTimeZone::systemTimeZone()).json().toStdString();
      std::optional<std::string> deckID;
      if (deck) deckID = deck->id.toStdString();
      const std::string media = (dataFolder() + QStringLiteral("/Media")).toStdString();
      auto writing = inBackground(
          [source, deckID, media, out = package.toStdString()]() { return ankiExport(source, deckID, media, out); },
          QThread::HighPriority);
      const AnkiExportSummary summary = co_await writing;
      recordHere(QStringLiteral("export.written"),
                 label + QStringLiteral(" on this device: %1 decks, %2 notes, %3 cards, %4 answers, %5 pictures")
                             .arg(summary.decks)
                             .arg(summary.notes)
                             .arg(summary.cards)
                             .arg(summary.reviews)
                             .arg(summary.media),
                 false);
    }
  } catch (const std::exception& error) {
    // Any failure is recorded, the scratch folder is removed and the error is rethrown to the
    // caller.
    recordHere(QStringLiteral("export.failed"), label + QStringLiteral(": ") + plainDescription(error), true);
    removeScratch(folder);
    throw;
  }
  co_return package;
}

// The package's parent folder is removed only if this process registered it.
void Store::discardExport(const QString& package) { removeScratch(QFileInfo(package).absolutePath()); }

QString Store::exportFailure(const std::exception& error) {
  const QString device = QStringLiteral("this ") + QLatin1String(deviceWord);
  // Engine export errors carry their own text, which is shown unchanged.
  if (const auto* engine = dynamic_cast<const EngineError*>(&error); engine && engine->kind() == EngineError::Case::Export) {
    return QString::fromStdString(engine->text());
  }
  if (const auto* failure = dynamic_cast<const Server::Failure*>(&error)) {
    switch (failure->kind()) {
      case Server::Failure::Kind::transport:
        return QStringLiteral("Exporting a synced collection downloads it from the server, which could not be reached. "
                              "Try again once ") +
               device + QStringLiteral(" is online.");
      case Server::Failure::Kind::notPaired:
        return QStringLiteral("The server no longer recognizes ") + device +
               QStringLiteral(". Sign in again on Account, then export.");
      default:
        return failure->description();
    }
  }
  return describe(error);
}

}  // namespace tessalo
