/*
 * Writes each diagnostic event twice: at once to the system log through the given function, then
 * on the serial queue's worker to an in-memory ledger and as one JSON line appended to
 * diagnostics.jsonl. Snapshots merge state values on the same worker and rewrite snapshot.json
 * with recent events. Trimming also runs there, so all ledger changes and file work happen in
 * submission order on one thread. events and flush drain the queue before they return.
 */
#include "FlightRecorder.h"

#include "DataFolder.h"
#include "SafeFile.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdio>

#ifdef TESSALO_HAVE_JOURNAL
#include <systemd/sd-journal.h>
#endif

namespace tessalo {

namespace {

const QString kSubsystem = QStringLiteral("com.quillmoth.tessalo");

QString nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QString levelWord(FlightRecorder::Level level) {
  return level == FlightRecorder::Level::error ? QStringLiteral("error") : QStringLiteral("info");
}

// A bearer token that slips into a detail (an echoed request, say) must not reach the files.
QString withoutSecrets(QString detail) {
  // The group keeps the word and its spacing: "Bearer abc123" becomes "Bearer [hidden]", in any
  // letter case.
  static const QRegularExpression bearer(QStringLiteral("(Bearer\\s+)\\S+"),
                                         QRegularExpression::CaseInsensitiveOption);
  return detail.replace(bearer, QStringLiteral("\\1[hidden]"));
}

QByteArray jsonString(const QString& text) {
  // A QJsonDocument holds only an array or object, so the text is wrapped to reuse Qt's escaping:
  // a"b gives ["a\"b"], and the slice leaves "a\"b".
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);  // strip the brackets around the one element
}

QJsonObject eventObject(const FlightRecorder::Event& event) {
  return {{QStringLiteral("at"), event.at},
          {QStringLiteral("kind"), event.kind},
          {QStringLiteral("detail"), event.detail},
          {QStringLiteral("level"), event.level}};
}

}  // namespace

QByteArray FlightRecorder::Event::jsonLine() const {
  return "{\"at\":" + jsonString(at) + ",\"kind\":" + jsonString(kind) + ",\"detail\":" + jsonString(detail) +
         ",\"level\":" + jsonString(level) + "}\n";
}

FlightRecorder& FlightRecorder::shared() {
  static FlightRecorder recorder(dataFolder());
  return recorder;
}

FlightRecorder::FlightRecorder(QString directory, SystemLog systemLog)
    : directory_(std::move(directory)), systemLog_(std::move(systemLog)) {}

FlightRecorder::~FlightRecorder() { queue_.drain(); }

FlightRecorder::LogEntry FlightRecorder::logEntry(const QString& kind, const QString& detail, Level level) {
  // Kind "sync.failed" with detail "timeout" gives category "sync" and message "sync.failed:
  // timeout"; kind "launch" gives category "launch" and the detail alone.
  const qsizetype dot = kind.indexOf(u'.');
  return {kSubsystem, dot < 0 ? kind : kind.left(dot),
          dot < 0 ? detail : kind + QStringLiteral(": ") + detail, level};
}

FlightRecorder::SystemLog FlightRecorder::journalOrStandardError() {
  return [](const LogEntry& entry) {
    const QByteArray message = entry.message.toUtf8();
    const QByteArray category = entry.category.toUtf8();
#ifdef TESSALO_HAVE_JOURNAL
    const int priority = entry.level == Level::error ? 3 : 5;  // LOG_ERR, LOG_NOTICE
    // A negative answer from the journal falls through to the standard error line below.
    if (sd_journal_send("MESSAGE=%s", message.constData(), "PRIORITY=%i", priority,
                        "SYSLOG_IDENTIFIER=tessalo", "TESSALO_SUBSYSTEM=%s", kSubsystem.toUtf8().constData(),
                        "TESSALO_CATEGORY=%s", category.constData(), nullptr) >= 0) {
      return;
    }
#endif
    std::fprintf(stderr, "tessalo [%s] %s%s\n", category.constData(),
                 entry.level == Level::error ? "error: " : "", message.constData());
  };
}

void FlightRecorder::record(const QString& kind, const QString& detail, Level level) {
  Event event{nowText(), kind, withoutSecrets(detail), levelWord(level)};
  // The system log is written on the caller's thread, before the file work is queued, with bearer
  // tokens already hidden.
  if (systemLog_) systemLog_(logEntry(event.kind, event.detail, level));
  queue_.submit([this, event = std::move(event)] {
    // At 300 events this removes 300 - 300 + 1 = 1, the oldest, so the ledger holds at most 300
    // after the append.
    if (ledger_.size() >= ledgerLimit) ledger_.remove(0, ledger_.size() - ledgerLimit + 1);
    ledger_.append(event);
    append(event.jsonLine());
  });
}

void FlightRecorder::snapshot(const QMap<QString, QString>& values) {
  queue_.submit([this, values] {
    for (auto it = values.begin(); it != values.end(); ++it) state_.insert(it.key(), withoutSecrets(it.value()));
    writeSnapshot();
  });
}

void FlightRecorder::trimOnLaunch() {
  queue_.submit([this] { trim(); });
}

QList<FlightRecorder::Event> FlightRecorder::events() {
  // Copied on the worker, after everything submitted before this call.
  QList<Event> copy;
  // Capturing the local by reference works only because drain waits for this task before copy is
  // returned.
  queue_.submit([this, &copy] { copy = ledger_; });
  queue_.drain();
  return copy;
}

void FlightRecorder::append(const QByteArray& line) {
  const QString path = directory_ + u'/' + QLatin1String(logFileName);
  QFile file(path);
  // ExistingOnly keeps open from creating the file, so a missing file takes the path below.
  if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
    file.write(line);
    return;
  }
  if (makeFolder(directory_)) return;
  // No file yet (or one that cannot be opened): this line becomes the whole file.
  writeWholeFile(path, line);
}

void FlightRecorder::writeSnapshot() {
  QJsonObject document;
  for (auto it = state_.begin(); it != state_.end(); ++it) document.insert(it.key(), it.value());
  document.insert(QStringLiteral("writtenAt"), nowText());
  QJsonArray recent;
  // Only the last 50 ledger events go in: with 300 the loop starts at 250, with 20 at 0.
  for (qsizetype i = std::max<qsizetype>(0, ledger_.size() - snapshotEventLimit); i < ledger_.size(); ++i) {
    recent.append(eventObject(ledger_.at(i)));
  }
  document.insert(QStringLiteral("recentEvents"), recent);
  if (makeFolder(directory_)) return;
  // QJsonObject keeps its keys sorted, so the indented text has sorted keys at every level.
  writeWholeFile(directory_ + u'/' + QLatin1String(snapshotFileName),
                 QJsonDocument(document).toJson(QJsonDocument::Indented));
}

void FlightRecorder::trim() {
  const QString path = directory_ + u'/' + QLatin1String(logFileName);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  file.close();
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  // Bytes that are not valid UTF-8 leave the file as it is rather than have it rewritten from a
  // lossy decoding.
  if (utf8.hasError()) return;
  const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
  // Blank lines are not counted. With 4200 lines, the last 4000 remain, from index 200, each
  // ending in a newline.
  if (lines.size() <= fileLineLimit) return;
  const QString kept = lines.mid(lines.size() - fileLineLimit).join(u'\n') + u'\n';
  writeWholeFile(path, kept.toUtf8());
}

}  // namespace tessalo
