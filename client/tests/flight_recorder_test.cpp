/*
 * Checks a recorder that keeps recent events in memory, appends each one as a single JSON line to
 * diagnostics.jsonl, passes a log entry to a sink callback, and writes snapshot.json on request.
 * The fixture gives every test a fresh temporary home, builds the recorder with a sink that
 * collects entries under a mutex, and reads the files back as raw bytes. Tests call flush() before
 * looking at the disk. The trim tests seed a log file first and call trimOnLaunch() before
 * recording anything.
 */
#include "foundation/FlightRecorder.h"
#include "ServerFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace tessalo {
namespace {

using Level = FlightRecorder::Level;

QByteArray linesFrom(int first, int last) {
  QByteArray bytes;
  for (int i = first; i <= last; ++i) bytes += "line " + QByteArray::number(i) + '\n';
  return bytes;
}

class FlightRecorderTest : public ::testing::Test {
 protected:
  // The folder sits inside the empty temporary directory, so it does not exist until the recorder
  // creates it, which the first test checks.
  QString folder() const { return home_.path() + QStringLiteral("/Tessalo"); }
  QString logPath() const { return folder() + QStringLiteral("/diagnostics.jsonl"); }

  // The sink captures this. Each test keeps the recorder in a local, so the recorder is destroyed
  // before the fixture's members. The lock keeps logged_ whole while records arrive from several
  // threads, as in the concurrent test.
  std::unique_ptr<FlightRecorder> makeRecorder() {
    return std::make_unique<FlightRecorder>(folder(), [this](const FlightRecorder::LogEntry& entry) {
      std::lock_guard lock(mutex_);
      logged_.push_back(entry);
    });
  }

  // A missing or unreadable file reads as empty rather than failing the test.
  QByteArray read(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Splitting on feeds leaves one empty element after a final feed, which is why 4001 lines give
  // 4002 elements in the trim-order test.
  QList<QByteArray> logLines() const { return read(logPath()).split('\n'); }

  // A failed ASSERT here returns only from this helper, not from the calling test.
  void writeLog(const QByteArray& bytes) {
    QDir().mkpath(folder());
    QFile file(logPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Each test gets its own empty directory, which QTemporaryDir removes when the fixture is
  // destroyed.
  QTemporaryDir home_;
  std::mutex mutex_;
  std::vector<FlightRecorder::LogEntry> logged_;
};

// Each row holds a kind passed to logEntry and the category and message expected from it. The name
// is used only to print and name the row.
struct LogCase {
  const char* name;
  const char* kind;
  const char* category;
  const char* message;
  friend void PrintTo(const LogCase& row, std::ostream* out) { *out << row.name; }
};

class SystemLogLine : public ::testing::TestWithParam<LogCase> {};

// Traced from the rows: "sync.failed" gives category "sync" and message "sync.failed: detail".
// "launch" has no dot, so its message is the detail alone.
TEST_P(SystemLogLine, CategoryIsTheAreaAndDottedKindsPrefixTheMessage) {
  const LogCase& row = GetParam();
  const auto entry = FlightRecorder::logEntry(QString::fromUtf8(row.kind), QStringLiteral("detail"), Level::info);
  EXPECT_EQ(entry.subsystem, QStringLiteral("com.quillmoth.tessalo"));
  EXPECT_EQ(entry.category, QString::fromUtf8(row.category));
  EXPECT_EQ(entry.message, QString::fromUtf8(row.message));
}

// An empty kind yields an empty category and the bare detail, the same as a kind with no dot.
INSTANTIATE_TEST_SUITE_P(Kinds, SystemLogLine,
                         ::testing::Values(LogCase{"AreaOnly", "launch", "launch", "detail"},
                                           LogCase{"AreaAndEvent", "sync.failed", "sync", "sync.failed: detail"},
                                           LogCase{"TwoDots", "import.sent.late", "import", "import.sent.late: detail"},
                                           LogCase{"Empty", "", "", "detail"}),
                         test::rowName<LogCase>);

// The folder must appear only on the first record, not when the recorder is built. The file must
// then hold exactly one feed-terminated line.
TEST_F(FlightRecorderTest, FirstEventCreatesFolderAndOneLineFileReadableByUserOnly) {
  ASSERT_FALSE(QDir(folder()).exists());
  auto recorder = makeRecorder();
  ASSERT_FALSE(QDir(folder()).exists());
  recorder->record(QStringLiteral("launch"), QStringLiteral("v1"), Level::info);
  recorder->flush();

  const QByteArray bytes = read(logPath());
  ASSERT_TRUE(bytes.endsWith('\n'));
  EXPECT_EQ(bytes.count('\n'), 1);
  // Fixes the key order at, kind, detail, level and a UTC timestamp with milliseconds.
  const QRegularExpression shape(QStringLiteral(
      "^\\{\"at\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\",\"kind\":\"launch\",\"detail\":\"v1\","
      "\"level\":\"info\"\\}\n$"));
  EXPECT_TRUE(shape.match(QString::fromUtf8(bytes)).hasMatch()) << bytes.constData();
  // Qt reports both the Owner and the User bits for the current user, so this means no group or
  // other access.
  EXPECT_EQ(QFile::permissions(logPath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                               QFileDevice::WriteUser);
  // Every record also reaches the sink, with the category taken from the kind.
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_EQ(logged_[0].category, QStringLiteral("launch"));
}

// Feeds, a carriage return, a tab, quotes and a backslash must all be escaped by JSON. Then the
// file holds a single feed, and parsing gives back the exact detail.
TEST_F(FlightRecorderTest, DetailWithLineFeedsAndQuotesStaysOneLine) {
  auto recorder = makeRecorder();
  const QString detail = QStringLiteral("first\nsecond \"quoted\"\r\n\ttab \\ end");
  recorder->record(QStringLiteral("sync.failed"), detail, Level::error);
  recorder->flush();

  const QByteArray bytes = read(logPath());
  EXPECT_EQ(bytes.count('\n'), 1);
  const QJsonObject object = QJsonDocument::fromJson(bytes).object();
  EXPECT_EQ(object.value(QStringLiteral("detail")).toString(), detail);
  EXPECT_EQ(object.value(QStringLiteral("level")).toString(), QStringLiteral("error"));
}

// The memory ledger holds 300 events. After 301 records the detail "0" is gone and "1".."300"
// remain, while the file keeps all 301 lines.
TEST_F(FlightRecorderTest, The301stEventDropsTheOldestFromMemoryButNotFromTheFile) {
  auto recorder = makeRecorder();
  for (int i = 0; i < 301; ++i) recorder->record(QStringLiteral("test"), QString::number(i), Level::info);

  const auto events = recorder->events();
  ASSERT_EQ(events.size(), 300);
  EXPECT_EQ(events.first().detail, QStringLiteral("1"));
  EXPECT_EQ(events.last().detail, QStringLiteral("300"));
  EXPECT_EQ(read(logPath()).count('\n'), 301);
}

// Eight threads each write 250 records, 2000 in all. Lines from different threads may interleave,
// but each thread's details must appear in the file as 0, 1, 2 and so on.
TEST_F(FlightRecorderTest, ConcurrentRecordsFromSeveralThreadsKeepEachThreadsOrder) {
  auto recorder = makeRecorder();
  constexpr int threads = 8;
  constexpr int perThread = 250;
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([&recorder, t] {
      for (int i = 0; i < perThread; ++i) {
        recorder->record(QStringLiteral("thread.%1").arg(t), QString::number(i), Level::info);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  recorder->flush();

  std::vector<int> next(threads, 0);
  int lines = 0;
  for (const QByteArray& line : logLines()) {
    // Skips the empty element after the last feed.
    if (line.isEmpty()) continue;
    ++lines;
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    ASSERT_FALSE(object.isEmpty()) << line.constData();
    // "thread." is seven characters, so for example "thread.3".mid(7) gives "3", the index into
    // next.
    const int thread = object.value(QStringLiteral("kind")).toString().mid(7).toInt();
    EXPECT_EQ(object.value(QStringLiteral("detail")).toString().toInt(), next[thread]++);
  }
  EXPECT_EQ(lines, threads * perThread);
  // 2000 records exceed what the ledger keeps, so it must be exactly full. The sink, by contrast,
  // saw every record.
  EXPECT_EQ(recorder->events().size(), FlightRecorder::ledgerLimit);
  EXPECT_EQ(logged_.size(), size_t(threads * perThread));
}

// The token follows "Bearer" in the detail and lower-case "bearer" in a snapshot value. It must be
// absent from the log line, the snapshot file and the sink's message.
TEST_F(FlightRecorderTest, BearerTokensNeverReachTheFiles) {
  auto recorder = makeRecorder();
  recorder->record(QStringLiteral("sync.failed"), QStringLiteral("sent Authorization: Bearer s3cr3t-t0ken to x"),
                   Level::error);
  recorder->snapshot({{QStringLiteral("request"), QStringLiteral("bearer s3cr3t-t0ken")}});
  recorder->flush();
  EXPECT_FALSE(read(logPath()).contains("s3cr3t"));
  EXPECT_FALSE(read(folder() + QStringLiteral("/snapshot.json")).contains("s3cr3t"));
  EXPECT_FALSE(logged_.at(0).message.contains(QStringLiteral("s3cr3t")));
}

// before is the log seeded on disk before trimming, and after is the expected content.
struct TrimCase {
  const char* name;
  QByteArray before;
  QByteArray after;  // empty: the file must be left byte for byte as it was
  friend void PrintTo(const TrimCase& row, std::ostream* out) { *out << row.name; }
};

// Mixes the fixture into the parameterised test, so every row gets its own temporary home.
class FlightRecorderTrim : public FlightRecorderTest, public ::testing::WithParamInterface<TrimCase> {};

// trimOnLaunch must rewrite the log only when it holds more than 4000 lines. Otherwise it must
// leave the bytes exactly as they were.
TEST_P(FlightRecorderTrim, CutsToTheLast4000LinesOnlyWhenLonger) {
  const TrimCase& row = GetParam();
  writeLog(row.before);
  auto recorder = makeRecorder();
  recorder->trimOnLaunch();
  recorder->flush();
  EXPECT_EQ(read(logPath()), row.after.isEmpty() ? row.before : row.after);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FlightRecorderTrim,
    ::testing::Values(
        TrimCase{"Exactly4000LinesStayUntouched", linesFrom(1, 4000), {}},
        TrimCase{"EmptyLinesStayWhenNothingIsCut", "\n\n" + linesFrom(1, 4000) + "\n", {}},
        TrimCase{"Line4001LosesTheFirstLine", linesFrom(1, 4001), linesFrom(2, 4001)},
        TrimCase{"RewriteDropsEmptyLinesAndAddsFinalFeed", "\n" + linesFrom(1, 4000) + "\n\nline 4001",
                 linesFrom(2, 4001)},
        TrimCase{"NotUtf8IsLeftAlone", linesFrom(1, 4001) + "\xff\xfe\n", {}}),
    test::rowName<TrimCase>);

TEST_F(FlightRecorderTest, TrimBeforeTheFirstEventOfALaunchRunsFirst) {
  writeLog(linesFrom(1, 4100));
  auto recorder = makeRecorder();
  recorder->trimOnLaunch();
  recorder->record(QStringLiteral("launch"), QStringLiteral("new"), Level::info);
  recorder->flush();
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 4002);  // 4001 lines and the empty text after the last feed
  EXPECT_EQ(lines.first(), QByteArray("line 101"));
  EXPECT_TRUE(lines.at(4000).contains("\"new\""));
}

// The second snapshot passes only "cursor", yet "mode" from the first call must remain. writtenAt
// and recentEvents are the recorder's own keys and replace the caller's values.
TEST_F(FlightRecorderTest, SnapshotKeepsEveryKeyEverGivenAndShadowsItsOwnNames) {
  auto recorder = makeRecorder();
  recorder->record(QStringLiteral("launch"), QStringLiteral("one"), Level::info);
  recorder->snapshot({{QStringLiteral("mode"), QStringLiteral("local")},
                      {QStringLiteral("writtenAt"), QStringLiteral("mine")},
                      {QStringLiteral("recentEvents"), QStringLiteral("mine too")}});
  recorder->record(QStringLiteral("sync.done"), QStringLiteral("two"), Level::info);
  recorder->snapshot({{QStringLiteral("cursor"), QStringLiteral("17")}});
  recorder->flush();

  const QByteArray bytes = read(folder() + QStringLiteral("/snapshot.json"));
  const QJsonObject document = QJsonDocument::fromJson(bytes).object();
  EXPECT_EQ(document.value(QStringLiteral("mode")).toString(), QStringLiteral("local"));
  EXPECT_EQ(document.value(QStringLiteral("cursor")).toString(), QStringLiteral("17"));
  EXPECT_NE(document.value(QStringLiteral("writtenAt")).toString(), QStringLiteral("mine"));
  const QJsonArray recent = document.value(QStringLiteral("recentEvents")).toArray();
  ASSERT_EQ(recent.size(), 2);
  EXPECT_EQ(recent.at(0).toObject().value(QStringLiteral("detail")).toString(), QStringLiteral("one"));
  // QJsonObject::keys() returns sorted keys, so this checks which keys each event has, not their
  // order in the file.
  EXPECT_EQ(recent.at(1).toObject().keys(),
            (QStringList{QStringLiteral("at"), QStringLiteral("detail"), QStringLiteral("kind"),
                         QStringLiteral("level")}));
  // Pretty-printed, keys sorted.
  EXPECT_LT(bytes.indexOf("\"cursor\""), bytes.indexOf("\"mode\""));
  // A feed followed by indentation shows the indented form rather than the compact one.
  EXPECT_TRUE(bytes.contains("\n    "));
}

// Of 60 records, the snapshot lists the last 50, with details "10" through "59".
TEST_F(FlightRecorderTest, SnapshotListsOnlyTheLast50Events) {
  auto recorder = makeRecorder();
  for (int i = 0; i < 60; ++i) recorder->record(QStringLiteral("test"), QString::number(i), Level::info);
  recorder->snapshot({});
  recorder->flush();
  const QJsonArray recent = QJsonDocument::fromJson(read(folder() + QStringLiteral("/snapshot.json")))
                                .object()
                                .value(QStringLiteral("recentEvents"))
                                .toArray();
  ASSERT_EQ(recent.size(), 50);
  EXPECT_EQ(recent.first().toObject().value(QStringLiteral("detail")).toString(), QStringLiteral("10"));
  EXPECT_EQ(recent.last().toObject().value(QStringLiteral("detail")).toString(), QStringLiteral("59"));
}

TEST_F(FlightRecorderTest, UnwritableFolderLosesTheLineButKeepsTheEventInMemory) {
  // A plain file where the folder should be: every write fails, silently.
  QFile blocker(folder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Creating the folder fails because a plain file already holds its path. record() and snapshot()
  // must not throw, and the event must still be in the ledger.
  auto recorder = makeRecorder();
  recorder->record(QStringLiteral("launch"), QStringLiteral("lost"), Level::info);
  recorder->snapshot({{QStringLiteral("mode"), QStringLiteral("local")}});
  ASSERT_EQ(recorder->events().size(), 1);
  EXPECT_EQ(recorder->events().first().detail, QStringLiteral("lost"));
}

}  // namespace
}  // namespace tessalo
