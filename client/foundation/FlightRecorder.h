// The diagnostic record every part of the application writes to. Each event goes at once to the
// system log (the systemd journal, else standard error) and, on one worker thread, to a list of
// the last 300 events and to the end of "diagnostics.jsonl"; `snapshot` writes the latest state
// values with the recent events to "snapshot.json". Nothing here fails loudly or blocks on files:
// recording must never disturb the caller. Callable from any thread.
#pragma once

#include "SerialQueue.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace tessalo {

class FlightRecorder {
 public:
  enum class Level { info, error };

  struct Event {
    QString at;  // UTC, ISO 8601 with milliseconds
    QString kind;
    QString detail;
    QString level;  // "info" or "error"

    bool operator==(const Event&) const = default;
    // One compact JSON object with the keys in the order at, kind, detail, level.
    QByteArray jsonLine() const;
  };

  // What goes to the system log for one event.
  struct LogEntry {
    QString subsystem;
    QString category;  // the kind up to its first dot
    QString message;   // "kind: detail" for a dotted kind, else the detail alone
    Level level;

    bool operator==(const LogEntry&) const = default;
  };
  using SystemLog = std::function<void(const LogEntry&)>;

  static constexpr qsizetype ledgerLimit = 300;
  static constexpr qsizetype fileLineLimit = 4000;
  static constexpr qsizetype snapshotEventLimit = 50;
  static constexpr const char* logFileName = "diagnostics.jsonl";
  static constexpr const char* snapshotFileName = "snapshot.json";

  // The application's recorder, writing into the "Tessalo" data folder; made on first use.
  static FlightRecorder& shared();

  // The folder is created only when a file is first written into it.
  explicit FlightRecorder(QString directory, SystemLog systemLog = journalOrStandardError());
  ~FlightRecorder();  // writes what is still queued

  void record(const QString& kind, const QString& detail, Level level);
  // Merges the values into the kept state and rewrites "snapshot.json".
  void snapshot(const QMap<QString, QString>& values);
  // Cuts "diagnostics.jsonl" back to its last 4000 lines; called once per launch, before the
  // launch's first event.
  void trimOnLaunch();

  // Waits for the queued work, then answers the recent events, oldest first.
  QList<Event> events();
  // Waits for the queued work.
  void flush() { queue_.drain(); }
  const QString& directory() const { return directory_; }

  static LogEntry logEntry(const QString& kind, const QString& detail, Level level);
  // The journal when the system runs one, else one line per event on standard error.
  static SystemLog journalOrStandardError();

 private:
  void append(const QByteArray& line);
  void writeSnapshot();
  void trim();

  const QString directory_;
  const SystemLog systemLog_;
  // Touched only on the queue's thread.
  QList<Event> ledger_;
  QMap<QString, QString> state_;
  SerialQueue queue_;  // last, so it stops before the fields its work uses go away
};

}  // namespace tessalo
