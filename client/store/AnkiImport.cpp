/*
 * Drives the Anki import model: `check` finds an import still running on the service and watches
 * it, `choose` copies the picked file on a background thread and previews it, `send` uploads the
 * copy, and `follow` polls the import record until its status is final, after which `finish`
 * reloads the collection and writes the outcome. Every change to the phase or a text field goes
 * through `setPhase` or `setText`, which emit `changed` only when the value differs. Each
 * coroutine holds a shared pointer to the model so it runs to its end, and choice_ lets the late
 * result of a superseded choice be dropped. Copies are tracked in a process-wide set so
 * `removeLeftCopies` can delete those still held.
 */
#include "AnkiImport.h"

#include "foundation/Background.h"
#include "Store.h"
#include "store/ImportText.h"

#include <QCoro/QCoroTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace tessalo {
namespace {

using Kind = AnkiImport::Phase::Kind;

// The copies this process made and has not deleted yet (main thread only).
QSet<QString>& heldCopies() {
  // A function-local static, built on first use; `choose` adds each copy's path and `deleteCopy`
  // removes it.
  static QSet<QString> copies;
  return copies;
}

// The path leaves the set even when the file cannot be removed, so it is not tried again at quit.
void deleteCopy(const QString& path) {
  heldCopies().remove(path);
  QFile::remove(path);
}

// Only "done" and "failed" end an import; any other status, including an unknown one, counts as
// still running.
bool isFinal(const QString& status) { return status == u"done" || status == u"failed"; }

// A null recorder records nothing, so callers can pass `recorderOf` a null store.
void note(FlightRecorder* recorder, const QString& kind, const QString& detail, bool error = false) {
  if (recorder) recorder->record(kind, detail, error ? FlightRecorder::Level::error : FlightRecorder::Level::info);
}

FlightRecorder* recorderOf(Store* store) { return store ? store->services().storage.recorder : nullptr; }

// What the background thread hands back: the copy's failure, or the opened package or its failure.
struct Opened {
  std::optional<QString> copyFailure;
  qint64 size = 0;
  std::optional<AnkiPackage> package;
  std::exception_ptr failure;
};

// Runs on a background thread. QFile::copy does not overwrite an existing file, which is why
// `choose` gives each copy a new UUID name.
Opened copyAndOpen(const QString& source, const QString& copy, const QString& scratch) {
  Opened opened;
  QFile file(source);
  if (!file.copy(copy)) {
    opened.copyFailure = file.errorString();
    return opened;
  }
  opened.size = std::max<qint64>(QFileInfo(copy).size(), 0);
  try {
    opened.package.emplace(AnkiPackage::open(copy.toStdString(), scratch.toStdString()));
  } catch (...) {
    // The exception travels back to the main thread inside Opened and is rethrown there by
    // unreadableSentence and plainFailure.
    opened.failure = std::current_exception();
  }
  return opened;
}

QString unreadableSentence(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EngineError& error) {
    // An engine error of the Import kind already carries a sentence for the user and is shown as
    // it is; any other error is wrapped in "could not be read (…)".
    if (error.kind() == EngineError::Case::Import) return QString::fromStdString(error.text());
    return QStringLiteral("That file could not be read (") + Store::describe(error) + QStringLiteral(").");
  } catch (const std::exception& error) {
    return QStringLiteral("That file could not be read (") + Store::describe(error) + QStringLiteral(").");
  }
}

QString plainFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return Store::plainDescription(error);
  }
}

}  // namespace

AnkiImport::AnkiImport(std::chrono::milliseconds pollWait) : pollWait_(pollWait) {}

AnkiImport::~AnkiImport() {
  // An upload in flight keeps the model alive through shared_from_this, so this runs only after
  // any upload has ended.
  if (copy_) deleteCopy(*copy_);
}

void AnkiImport::removeLeftCopies() {
  // Iterates over a copy of the set because deleteCopy removes entries from it.
  const QSet<QString> copies = heldCopies();
  for (const QString& copy : copies) deleteCopy(copy);
}

void AnkiImport::setPhase(const Phase& phase) {
  if (phase_ == phase) return;
  phase_ = phase;
  emit changed();
}

void AnkiImport::setText(std::optional<QString>& field, const std::optional<QString>& value) {
  if (field == value) return;
  field = value;
  emit changed();
}

void AnkiImport::dropCopy() {
  if (!copy_) return;
  deleteCopy(*copy_);
  copy_.reset();
  emit changed();
}

QCoro::Task<void> AnkiImport::check(Store* store) {
  // With no store, or a store that is not paired, the phase is left untouched.
  if (store == nullptr || store->mode() != Store::Mode::paired) co_return;
  // Keeps the model alive across the awaits below even if the screen drops its own reference.
  const auto self = shared_from_this();
  QPointer<Store> guard(store);
  FlightRecorder* recorder = recorderOf(store);
  setPhase({Kind::checking});
  try {
    auto listing = store->server().imports();
    const Server::ImportsInfo info = co_await std::move(listing);
    for (const Server::ImportRecord& record : info.imports) {
      // Only the first import that is not final is followed; any others are ignored.
      if (isFinal(record.status)) continue;
      setText(fileName_, record.filename);
      // The store may go or leave paired mode while the listing is awaited, so the guard and mode
      // are checked again.
      if (guard && guard->mode() == Store::Mode::paired) watch(record, guard);
      co_return;
    }
    // A `choose` or `reset` during the wait may already have moved the phase; it is only moved to
    // ready while still checking.
    if (phase_.kind == Kind::checking) setPhase({Kind::ready});
  } catch (const std::exception& error) {
    note(recorder, QStringLiteral("import.check-failed"), Store::plainDescription(error), true);
    setPhase(Phase::unreachable(Store::describe(error)));
  }
}

QCoro::Task<void> AnkiImport::choose(QString path, Store* store) {
  const auto self = shared_from_this();
  FlightRecorder* recorder = recorderOf(store);
  // reset bumps choice_ and clears the previous file; the value captured next identifies this
  // choice after the await.
  reset();
  const quint64 choice = choice_;
  const QFileInfo chosen(path);
  setPhase({Kind::reading});
  setText(fileName_, chosen.fileName());

  // A file without a suffix gets "apkg", so "deck" is copied as "tessalo-import-<UUID>.apkg" in
  // the temporary folder.
  const QString extension = chosen.suffix().isEmpty() ? QStringLiteral("apkg") : chosen.suffix();
  const QString temp = QDir::tempPath();
  const QString copy = QDir(temp).absoluteFilePath(QStringLiteral("tessalo-import-") +
                                                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                                   u'.' + extension);
  // The copy is registered before the background copy starts, so removeLeftCopies at quit also
  // covers a copy still being written.
  heldCopies().insert(copy);
  // The temporary folder doubles as the engine's scratch folder for opening the package.
  auto opening = inBackground([path, copy, temp] { return copyAndOpen(path, copy, temp); }, QThread::HighPriority);
  Opened opened = co_await std::move(opening);

  // Another choose or reset happened during the wait, so this result and its copy are discarded.
  if (choice != choice_) {
    deleteCopy(copy);
    co_return;
  }
  // A failed copy may have left a partial file, so it is deleted; setting problem_ keeps canSend
  // false while the phase shows the problem.
  if (opened.copyFailure) {
    deleteCopy(copy);
    setText(problem_, QStringLiteral("That file could not be opened (") + *opened.copyFailure + QStringLiteral(")."));
    setPhase({Kind::previewed});
    co_return;
  }
  // From here copy_ owns the copy, so dropCopy, reset and the destructor can delete it.
  copy_ = copy;
  emit changed();
  if (!opened.package) {
    note(recorder, QStringLiteral("import.unreadable"),
         QString::number(opened.size) + QStringLiteral(" bytes: ") + plainFailure(opened.failure), true);
    dropCopy();
    setText(problem_, unreadableSentence(opened.failure));
    setPhase({Kind::previewed});
    co_return;
  }

  const AnkiPreview preview = opened.package->preview();
  // Only the preview is kept; the opened package is released before the model moves on.
  opened.package.reset();
  note(recorder, QStringLiteral("import.read"),
       QStringLiteral("%1 bytes: %2 notes, %3 cards, %4 decks, %5 answers, %6 seeds")
           .arg(opened.size)
           .arg(preview.notes)
           .arg(preview.cards)
           .arg(preview.decks.size())
           .arg(preview.reviews)
           .arg(preview.seeds));
  setText(contents_, previewSentence(preview));
  // A package with no notes gets a preview sentence but loses its copy and gains a problem, so it
  // cannot be sent.
  if (preview.notes == 0) {
    dropCopy();
    setText(problem_, QStringLiteral("That file holds no notes, so there is nothing to bring in."));
  }
  setPhase({Kind::previewed});
}

void AnkiImport::send(Store* store) {
  // canSend needs the previewed phase, no problem and a copy in hand; otherwise send does nothing.
  if (!canSend() || store == nullptr || store->mode() != Store::Mode::paired) return;
  setPhase({Kind::sending});
  // Without a file name, the copy's own name (e.g. "tessalo-import-<UUID>.apkg") is sent instead.
  const QString name = fileName_ && !fileName_->isEmpty() ? *fileName_ : QFileInfo(*copy_).fileName();
  // The returned task is not awaited; upload keeps the model alive through shared_from_this.
  upload(store, recorderOf(store), *copy_, name);
}

// The copy's path is taken by value so the upload can still delete it after a reset has cleared
// copy_.
QCoro::Task<void> AnkiImport::upload(QPointer<Store> store, FlightRecorder* recorder, QString copy, QString name) {
  const auto self = shared_from_this();
  const quint64 choice = choice_;
  try {
    auto sending = store->server().sendImport(copy, name);
    const Server::ImportRecord record = co_await std::move(sending);
    note(recorder, QStringLiteral("import.sent"), QStringLiteral("import ") + QString::number(record.id));
    // If copy_ still names this copy, dropCopy also clears it and emits `changed`; if a reset or
    // choose has replaced it, only the file is removed.
    if (copy_ == copy) {
      dropCopy();
    } else {
      deleteCopy(copy);
    }
    if (store && store->mode() == Store::Mode::paired) watch(record, store);
  } catch (const std::exception& error) {
    note(recorder, QStringLiteral("import.send-failed"), Store::plainDescription(error), true);
    // Sending again needs a fresh choice, so the copy is of no further use.
    if (copy_ == copy) {
      dropCopy();
    } else {
      deleteCopy(copy);
    }
    // The error is shown only when no later choose or reset has happened; otherwise it is only
    // recorded.
    if (choice == choice_) {
      setText(problem_, Store::describe(error));
      setPhase({Kind::previewed});
    }
  }
}

void AnkiImport::reset() {
  // Any choose still waiting on its background work sees a different choice_ and drops its result.
  ++choice_;
  if (copy_) {
    // The upload still reads its copy; it deletes it when it ends.
    if (phase_.kind != Kind::sending) deleteCopy(*copy_);
    copy_.reset();
    emit changed();
  }
  setText(fileName_, std::nullopt);
  setText(contents_, std::nullopt);
  setText(problem_, std::nullopt);
  setText(outcome_, std::nullopt);
  // The checking phase is left as it is so a check in flight can still settle it.
  if (phase_.kind != Kind::checking) setPhase({Kind::ready});
}

// follow is started without being awaited; it runs until the import ends, the store goes or the
// polls keep failing.
void AnkiImport::watch(Server::ImportRecord record, Store* store) {
  setPhase({Kind::waiting});
  follow(std::move(record), store, recorderOf(store));
}

QCoro::Task<void> AnkiImport::follow(Server::ImportRecord record, QPointer<Store> store, FlightRecorder* recorder) {
  const auto self = shared_from_this();
  int failures = 0;
  while (!isFinal(record.status)) {
    // Each read waits pollWait_ first, including the first one, since the record in hand was just
    // received.
    co_await QCoro::sleepFor(pollWait_);
    // If the store has gone, the watch ends silently and the phase stays waiting.
    if (!store) co_return;
    try {
      auto polling = store->server().importRecord(record.id);
      record = co_await std::move(polling);
      // A success resets the count, so only consecutive failures count; with the default 2000 ms
      // wait and a limit of 30, about a minute of failed polls, plus their request time, ends the
      // watch.
      failures = 0;
    } catch (const std::exception&) {
      ++failures;
    }
    if (failures >= pollFailureLimit) {
      note(recorder, QStringLiteral("import.stopped-watching"),
           QStringLiteral("import %1: %2 checks in a row failed; the server keeps reading")
               .arg(record.id)
               .arg(pollFailureLimit),
           true);
      setText(outcome_, QStringLiteral("The server stopped answering while it read the file. The import may still "
                                       "finish there; its cards then arrive the next time Tessalo starts."));
      // Giving up is shown as a failed finish, with an outcome explaining that the import may
      // still complete.
      setPhase(Phase::finished(true));
      co_return;
    }
  }
  co_await finish(std::move(record), store, recorder);
}

QCoro::Task<void> AnkiImport::finish(Server::ImportRecord record, QPointer<Store> store, FlightRecorder* recorder) {
  // finish is reached only with a final status, so anything but "failed" here is "done".
  const bool failed = record.status == u"failed";
  QString detail = QStringLiteral("import %1 %2: %3 notes, %4 cards, %5 matched")
                       .arg(record.id)
                       .arg(record.status)
                       .arg(record.note_count)
                       .arg(record.card_count)
                       .arg(record.matched_count);
  if (record.message) detail += QStringLiteral(", ") + *record.message;
  note(recorder, QStringLiteral("import.finished"), detail, failed);
  // The collection is reloaded only after a success and while the store exists, and before the
  // outcome and phase change, so the new cards are present when the screen shows the result.
  if (!failed && store) {
    auto reloading = store->reloadCollection();
    co_await std::move(reloading);
  }
  setText(outcome_, outcomeSentence(record));
  setPhase(Phase::finished(failed));
}

QString AnkiImport::previewSentence(const AnkiPreview& preview) {
  using ImportText::counted;
  // Decks named "Default" are not counted unless no other decks exist: {"Default", "Spanish"}
  // gives 1 deck, and {"Default"} also gives 1.
  qint64 decks = 0;
  for (const std::string& name : preview.decks) {
    if (name != "Default") ++decks;
  }
  if (decks == 0) decks = static_cast<qint64>(preview.decks.size());
  QString sentence = counted(static_cast<qint64>(preview.notes), QStringLiteral("note"), QStringLiteral("notes")) +
                     QStringLiteral(" and ") +
                     counted(static_cast<qint64>(preview.cards), QStringLiteral("card"), QStringLiteral("cards")) +
                     QStringLiteral(" in ") + counted(decks, QStringLiteral("deck"), QStringLiteral("decks"));
  // Review history takes precedence; the seeds sentence is used only for a package without
  // history.
  if (preview.history) {
    return sentence + QStringLiteral(", with ") +
           counted(static_cast<qint64>(preview.reviews), QStringLiteral("review"), QStringLiteral("reviews")) +
           QStringLiteral(" of history.");
  }
  if (preview.seeds == 0) return sentence + u'.';
  if (preview.seeds == 1) {
    return sentence + QStringLiteral(". It carries no review history, so the 1 card you have studied keeps its place.");
  }
  return sentence + QStringLiteral(". It carries no review history, so the ") +
         ImportText::number(static_cast<qint64>(preview.seeds)) +
         QStringLiteral(" cards you have studied keep their place.");
}

QString AnkiImport::outcomeSentence(const Server::ImportRecord& record) {
  using ImportText::counted;
  if (record.status == u"failed") {
    // The service's message is used when it is present and non-empty; otherwise a generic sentence
    // is used.
    if (record.message && !record.message->isEmpty()) return *record.message;
    return QStringLiteral("That file could not be imported, and nothing was added.");
  }
  QString sentence = QStringLiteral("Brought in ") +
                     counted(record.note_count, QStringLiteral("note"), QStringLiteral("notes")) +
                     QStringLiteral(" and ") + counted(record.card_count, QStringLiteral("card"), QStringLiteral("cards")) +
                     u'.';
  // A matched count of 0 adds nothing, 1 uses the singular sentence, and 3 adds " 3 notes were
  // already here…".
  if (record.matched_count == 1) {
    sentence += QStringLiteral(" 1 note was already here and was updated in place, with its reviews kept.");
  } else if (record.matched_count >= 2) {
    sentence += u' ' + ImportText::number(record.matched_count) +
                QStringLiteral(" notes were already here and were updated in place, with their reviews kept.");
  }
  return sentence;
}

}  // namespace tessalo
