/*
 * Drives one export from request to saved file. start marks the run and launches make, which
 * awaits the store's package and then sets choosing. save checks the answer: a destination that
 * already exists waits in pending_ until replace or chooseAgain is called. write copies the
 * package on a background thread. Every ending goes through end, which discards the scratch
 * package and clears all run state before emitting changed and finished. Both coroutines hold a
 * QPointer to the model and, if it was destroyed during an await, return without touching its
 * members.
 */
#include "ExportFlowModel.h"

#include "foundation/Background.h"
#include "foundation/ErrorText.h"
#include "foundation/SafeFile.h"
#include "navigation/SettingsWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <utility>

namespace tessalo {

// The default opener returns an unopened QFile; write opens it read-only on the background thread.
ExportFlowModel::SourceOpener ExportFlowModel::openSource = [](const QString& path) -> std::unique_ptr<QIODevice> {
  return std::make_unique<QFile>(path);
};

ExportFlowModel::ExportFlowModel(QObject* parent) : QObject(parent) {}

QString ExportFlowModel::localPath(const QUrl& chosen) {
  if (chosen.isLocalFile()) return chosen.toLocalFile();
  if (chosen.scheme().isEmpty() && QDir::isAbsolutePath(chosen.path())) return chosen.path();
  return {};
}

ExportFlowModel::~ExportFlowModel() {
  // A package still waiting for a destination is discarded here. make and write handle the runs
  // that are still awaiting when the model goes.
  if (!package_.isEmpty()) Store::discardExport(package_);
}

void ExportFlowModel::setStore(Store* store) {
  if (store_ == store) return;
  store_ = store;
  emit storeChanged();
}

QUrl ExportFlowModel::suggestedFile() const {
  if (package_.isEmpty()) return {};
  if (!chosen_.isEmpty()) return QUrl::fromLocalFile(chosen_);
  // Suggests the package's own file name inside the start folder, or the exact path last turned
  // down when choosing again.
  return QUrl::fromLocalFile(QDir(startFolder().toLocalFile()).filePath(QFileInfo(package_).fileName()));
}

QUrl ExportFlowModel::startFolder() const {
  // The start folder is the folder of the last turned-down destination if there is one, then
  // Documents if it exists, then the home folder.
  if (!chosen_.isEmpty()) return QUrl::fromLocalFile(QFileInfo(chosen_).absolutePath());
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QUrl::fromLocalFile(QDir(documents).exists() ? documents : QDir::homePath());
}

bool ExportFlowModel::exportDeck(const QString& deckId) {
  if (!store_) return false;
  const auto deck = store_->deck(deckId);
  if (!deck) return false;
  return start(deck);
}

bool ExportFlowModel::exportEverything() { return start(std::nullopt); }

bool ExportFlowModel::start(std::optional<Server::Deck> deck) {
  // running_ spans the whole run, from making through saving, so any request is refused until end
  // clears it.
  if (running_ || !store_) return false;
  running_ = true;
  deckId_ = deck ? deck->id : QString();
  recorder_ = store_->services().storage.recorder;
  emit changed();
  // make is started without being awaited, so start returns true as soon as the run is under way.
  make(std::move(deck));
  return true;
}

QCoro::Task<void> ExportFlowModel::make(std::optional<Server::Deck> deck) {
  QPointer<ExportFlowModel> self(this);
  QString package;
  QString failure;
  try {
    auto exporting = store_->exportFile(std::move(deck));
    package = co_await std::move(exporting);
  } catch (const std::exception& error) {
    // A failed export leaves package empty and turns the exception into a message for the screen.
    failure = Store::exportFailure(error);
  }
  // If the model was destroyed during the await, nothing owns a finished package any more, so it
  // is discarded here.
  if (!self) {
    if (!package.isEmpty()) Store::discardExport(package);
    co_return;
  }
  if (package.isEmpty()) {
    end(failure);
    co_return;
  }
  package_ = package;
  choosing_ = true;
  emit changed();
}

QString ExportFlowModel::replacing() const { return pending_.isEmpty() ? QString() : QFileInfo(pending_).fileName(); }

QString ExportFlowModel::replacingFolder() const {
  // Only the last folder name is given: for /home/u/Documents/a.apkg the result is Documents.
  return pending_.isEmpty() ? QString() : QFileInfo(QFileInfo(pending_).absolutePath()).fileName();
}

void ExportFlowModel::save(const QUrl& destination, bool replaceConfirmed) {
  // Each round of choosing accepts one answer; a repeated or stray call is ignored.
  if (!choosing_) return;
  choosing_ = false;
  const QString path = localPath(destination);
  // A cancelled or non-local answer ends the run as cancelled.
  if (path.isEmpty()) {
    emit changed();
    cancel();
    return;
  }
  // A file dialog drawn by Qt itself asks nothing before a name that is taken, so the flow asks.
  if (!replaceConfirmed && QFileInfo::exists(path)) {
    pending_ = path;
    emit changed();
    return;
  }
  emit changed();
  write(path);
}

void ExportFlowModel::replace() {
  if (pending_.isEmpty()) return;
  // pending_ is cleared before the copy starts, so the replace question leaves the screen while
  // the file is written.
  const QString path = std::exchange(pending_, QString());
  emit changed();
  write(path);
}

void ExportFlowModel::chooseAgain() {
  if (pending_.isEmpty()) return;
  // The dialog opens again where the user was, with the name they typed.
  chosen_ = std::exchange(pending_, QString());
  choosing_ = true;
  emit changed();
}

QCoro::Task<void> ExportFlowModel::write(QString destination) {
  QPointer<ExportFlowModel> self(this);
  // The package path is copied so that the background task reads no members of the model.
  const QString package = package_;
  auto copying = inBackground(
      [package, destination]() -> std::optional<QString> {
        const std::unique_ptr<QIODevice> source = openSource(package);
        // A failure to open yields the device's error text; otherwise saveCopy's result is the
        // reason, or none on success.
        if (!source->open(QIODevice::ReadOnly)) return source->errorString();
        return saveCopy(*source, destination);
      },
      QThread::HighPriority);
  const std::optional<QString> reason = co_await std::move(copying);
  if (!self) co_return;  // the destructor discarded the package
  // A reason is logged as an error and shown after a fixed sentence. Whether the copy succeeds or
  // fails, end discards the package.
  if (reason) {
    record(QStringLiteral("export.save-failed"), *reason, true);
    end(QStringLiteral("The file could not be saved there: ") + continuing(*reason));
    co_return;
  }
  record(QStringLiteral("export.saved"), QFileInfo(destination).fileName(), false);
  end({});
}

void ExportFlowModel::cancel() {
  // Without a package there is nothing to cancel, for example while the store is still making it.
  if (package_.isEmpty()) return;
  choosing_ = false;
  pending_.clear();
  record(QStringLiteral("export.cancelled"), QFileInfo(package_).fileName(), false);
  end({});
}

void ExportFlowModel::end(const QString& failure) {
  if (!package_.isEmpty()) Store::discardExport(package_);
  package_.clear();
  pending_.clear();
  chosen_.clear();
  choosing_ = false;
  running_ = false;
  deckId_.clear();
  // A run that ends without failure keeps an earlier failure text until dismissFailure clears it.
  if (!failure.isEmpty()) failure_ = failure;
  emit changed();
  emit finished();
}

void ExportFlowModel::dismissFailure() {
  if (failure_.isEmpty()) return;
  failure_.clear();
  emit changed();
}

QWindow* ExportFlowModel::dialogWindow() const {
  if (QWindow* active = QGuiApplication::focusWindow()) return active;
  return SettingsWindowController::shared().mainWindow();
}

void ExportFlowModel::record(const QString& kind, const QString& detail, bool error) const {
  // With no recorder, as before the first run, records are dropped.
  if (recorder_) recorder_->record(kind, detail, error ? FlightRecorder::Level::error : FlightRecorder::Level::info);
}

}  // namespace tessalo
