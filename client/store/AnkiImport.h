// The import of an Anki package through the web service: reading the account's imports and
// following a running one, copying the chosen file to the temporary folder and previewing it with
// the engine, uploading the copy, and polling the service until the import ends. Main thread
// only. Held by shared ownership: every upload and watch keeps the model alive until it ends, so
// closing the screen stops neither; the store is guarded, never owned.
//
// Every copy it makes is removed once it can no longer be sent, after the upload, on `reset` and
// `choose`, when the model goes, and at quit (`removeLeftCopies`) for copies still held then.
#pragma once

#include "service/Server.h"

#include <tessalo/engine.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace tessalo {

class FlightRecorder;
class Store;

class AnkiImport : public QObject, public std::enable_shared_from_this<AnkiImport> {
  Q_OBJECT

 public:
  struct Phase {
    enum class Kind { checking, ready, reading, previewed, sending, waiting, finished, unreachable };
    Kind kind = Kind::checking;
    bool failed = false;  // finished only
    QString message = {};  // unreachable only

    static Phase finished(bool failed) { return {Kind::finished, failed, {}}; }
    static Phase unreachable(QString message) { return {Kind::unreachable, false, std::move(message)}; }
    bool operator==(const Phase&) const = default;
  };

  // The fields a screen draws, in one value.
  struct State {
    Phase phase = {};
    std::optional<QString> fileName = {};
    std::optional<QString> contents = {};
    std::optional<QString> problem = {};
    std::optional<QString> outcome = {};
    bool canSend = false;
  };

  // Polls that fail in a row before the watch gives up.
  static constexpr int pollFailureLimit = 30;

  // `pollWait` is the pause between two reads of a running import.
  explicit AnkiImport(std::chrono::milliseconds pollWait = std::chrono::milliseconds(2000));
  ~AnkiImport() override;

  const Phase& phase() const { return phase_; }
  const std::optional<QString>& fileName() const { return fileName_; }
  const std::optional<QString>& contents() const { return contents_; }
  const std::optional<QString>& problem() const { return problem_; }
  const std::optional<QString>& outcome() const { return outcome_; }
  const std::optional<QString>& copy() const { return copy_; }
  bool canSend() const { return phase_.kind == Phase::Kind::previewed && !problem_ && copy_; }
  State state() const { return {phase_, fileName_, contents_, problem_, outcome_, canSend()}; }

  // Reads the account's imports and follows the first one still running; a local store changes nothing.
  QCoro::Task<void> check(Store* store);
  // Copies, opens and previews the file at `path`.
  QCoro::Task<void> choose(QString path, Store* store);
  // Starts the upload of the copy and returns at once.
  void send(Store* store);
  // Drops the file in hand; a running upload or watch goes on.
  void reset();

  // What a package holds, in one sentence.
  static QString previewSentence(const AnkiPreview& preview);
  // How the service's import ended, in one sentence.
  static QString outcomeSentence(const Server::ImportRecord& record);
  // Deletes the copies this process still holds; called at quit.
  static void removeLeftCopies();

 signals:
  // One of the fields above changed.
  void changed();

 private:
  void setPhase(const Phase& phase);
  void setText(std::optional<QString>& field, const std::optional<QString>& value);
  void dropCopy();
  void watch(Server::ImportRecord record, Store* store);
  QCoro::Task<void> upload(QPointer<Store> store, FlightRecorder* recorder, QString copy, QString name);
  QCoro::Task<void> follow(Server::ImportRecord record, QPointer<Store> store, FlightRecorder* recorder);
  QCoro::Task<void> finish(Server::ImportRecord record, QPointer<Store> store, FlightRecorder* recorder);

  std::chrono::milliseconds pollWait_;
  Phase phase_;
  std::optional<QString> fileName_;
  std::optional<QString> contents_;
  std::optional<QString> problem_;
  std::optional<QString> outcome_;
  std::optional<QString> copy_;
  // Bumped by every `choose` and `reset`: a choice whose result arrives later is stale.
  quint64 choice_ = 0;
};

}  // namespace tessalo
