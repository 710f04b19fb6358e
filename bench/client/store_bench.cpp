// The deck list over a large collection kept on this computer: 50 decks, 20,000 cards and
// 1,000,000 answers. Prints how long reading and writing the file take, how long the glances,
// counts and queues of every deck take right after opening (everything worked out afresh), when
// read again unchanged and after an edit or an answer (only the deck it touched worked out again),
// and what an answer costs the main thread. The first answers after opening are answered in a
// process of their own, so that its memory figures are the store's alone.
#include "collections.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tessalo;

namespace {

// The deck list's reads of every deck; with `waiting`, also the new cards held back.
double everyDeck(const Store& store, bool waiting = false) {
  QElapsedTimer timer;
  timer.start();
  std::size_t due = 0;
  for (const auto& deck : store.decks()) {
    due += store.queue(deck).size();
    (void)store.glance(deck);
    (void)store.cardCount(deck);
    if (waiting) (void)store.newWaiting(deck);
  }
  const double ms = timer.nsecsElapsed() / 1e6;
  if (due == 0) std::printf("  (no card due)\n");
  return ms;
}

// Median and 99th percentile of the times, in milliseconds.
void printSpread(const char* label, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double share) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(share * ms.size()))]; };
  std::printf("  %s: median %.3f ms, 99th percentile %.3f ms, slowest %.3f ms (%zu answers)\n", label, at(0.5),
              at(0.99), ms.back(), ms.size());
}

// Answers cards from `first` on, each once (the clock stands still); each answer is timed on the
// main thread. With `waitForWrite` the answer also waits for its file write, which is what every
// answer cost when the file was written on the main thread.
std::vector<double> answerTimes(Store& store, int first, int answers, bool waitForWrite) {
  const auto cards = store.localCollection().cards;
  const quint32 before = store.reviewCount();
  std::vector<double> ms;
  QElapsedTimer timer;
  for (int i = 0; i < answers; ++i) {
    timer.restart();
    store.answer(cards[(first + i) % cards.size()].id, 3, 2.0);
    if (waitForWrite) store.flushSaves();
    ms.push_back(timer.nsecsElapsed() / 1e6);
    // The screen's event loop runs between answers, as it does while the learner reads a card.
    QCoreApplication::processEvents();
  }
  if (store.reviewCount() - before != static_cast<quint32>(answers)) std::printf("  (some answers were refused)\n");
  return ms;
}

// A line of /proc/self/status ("VmRSS", "VmHWM"), in MiB.
double statusMiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray prefix = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return -1;
}

double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The learner of a large collection in a fresh process: opens it, then answers 30 cards 200 ms
// apart while the event loop runs and the writer saves. A 1 ms heartbeat on the main thread shows
// every stretch in which it could not run: the answers, the snapshots the writer takes and any
// copy either causes.
int answerAfterOpening(const QString& home) {
  FlightRecorder recorder(home + QStringLiteral("/diagnostics-answering"), nullptr);
  StoreServices services;
  services.storage = Storage{home + QStringLiteral("/Tessalo"), &recorder};
  Store store(services);
  const double openMiB = statusMiB("VmRSS");
  // From here on the peak counts only what answering and saving add.
  if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly)) clear.write("5");

  const auto cards = store.localCollection().cards;
  constexpr int answers = 30;
  QElapsedTimer clock;
  clock.start();
  double lastBeat = 0;
  double lastCpu = threadCpuMs();
  double longestGap = 0;
  double longestCpu = 0;
  double slowestAnswer = 0;
  int given = 0;
  QEventLoop loop;
  QTimer beat;
  beat.setTimerType(Qt::PreciseTimer);
  beat.setInterval(1);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const double now = clock.nsecsElapsed() / 1e6;
    const double cpu = threadCpuMs();
    longestGap = std::max(longestGap, now - lastBeat);
    longestCpu = std::max(longestCpu, cpu - lastCpu);
    lastBeat = now;
    lastCpu = cpu;
  });
  QTimer answering;
  answering.setTimerType(Qt::PreciseTimer);
  answering.setInterval(200);
  QObject::connect(&answering, &QTimer::timeout, [&] {
    QElapsedTimer one;
    one.start();
    store.answer(cards[given % cards.size()].id, 3, 2.0);
    slowestAnswer = std::max(slowestAnswer, one.nsecsElapsed() / 1e6);
    if (++given == answers) {
      // The last answer's save is still under way: the loop runs on until the writer is idle.
      answering.stop();
      QTimer::singleShot(0, [&] {
        if (store.writer().idle()) loop.quit();
      });
    }
  });
  QTimer idle;
  idle.setInterval(50);
  QObject::connect(&idle, &QTimer::timeout, [&] {
    if (given == answers && store.writer().idle()) loop.quit();
  });
  const quint32 before = store.reviewCount();
  lastBeat = clock.nsecsElapsed() / 1e6;
  beat.start();
  answering.start();
  idle.start();
  loop.exec();
  beat.stop();
  store.flushSaves();
  const double peakMiB = statusMiB("VmHWM");
  if (store.reviewCount() - before != static_cast<quint32>(answers)) std::printf("  (some answers were refused)\n");
  // "before": the build whose answers were one list shared with the writer's snapshot, so that
  // the next answer copied all of them (Release, on the shared machine at a load of about 30).
  std::printf("the first %d answers after opening, 200 ms apart, the writer saving:\n", answers);
  std::printf("  longest main-thread busy stretch: %.1f ms wall, %.1f ms of its CPU  (aim <= 5 ms; before: 1632 ms wall, "
              "745 ms CPU)\n",
              longestGap, longestCpu);
  std::printf("  slowest answer call: %.2f ms\n", slowestAnswer);
  std::printf("  resident after opening: %.0f MiB  (aim <= 250 MiB; before: 360 MiB)\n", openMiB);
  std::printf("  peak while answering and saving: %.0f MiB, %.2fx after opening  (aim <= 1.5x; before: 837 MiB, 2.33x)\n",
              peakMiB, peakMiB / openMiB);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--answer-after-opening") return answerAfterOpening(QString::fromLocal8Bit(argv[2]));
  QTemporaryDir home;
  FlightRecorder recorder(home.path() + QStringLiteral("/diagnostics"), nullptr);
  const Storage storage{home.path() + QStringLiteral("/Tessalo"), &recorder};
  const qint64 nowMs = StoreServices::systemNowMs();

  QElapsedTimer timer;
  timer.start();
  if (const QString failed = fixtures::write(QStringLiteral("large"), storage.folder, nowMs); !failed.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(failed));
    return 1;
  }
  std::printf("collection of %d decks, %d cards, %d answers written in %.0f ms\n", fixtures::largeDecks,
              fixtures::largeCards, fixtures::largeAnswers, timer.nsecsElapsed() / 1e6);
  std::fflush(stdout);
  {
    QProcess learner;
    learner.setProcessChannelMode(QProcess::ForwardedChannels);
    learner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--answer-after-opening"), home.path()});
    if (!learner.waitForFinished(-1) || learner.exitCode() != 0) std::printf("  (the answering process failed)\n");
  }

  // "before": the same figures before the engine kept card states and the file was read with
  // simdjson, wall time on the shared 8-core machine the figures are kept for (a busy one).
  timer.restart();
  const LocalCollection decoded = LocalCollection::open(storage, nowMs).first;
  std::printf("collection file read and decoded in %.0f ms (%lld answers)  (before: 7215 ms)\n", timer.nsecsElapsed() / 1e6,
              static_cast<long long>(decoded.reviews.size()));
  // Both encodings in the same run, so the gain shows whatever the machine's load.
  timer.restart();
  const QByteArray encoded = json::encode(decoded);
  const double encodedMs = timer.nsecsElapsed() / 1e6;
  timer.restart();
  const QByteArray encodedByQt = json::encodeWithQt(decoded);
  std::printf("collection file encoded in %.0f ms  (before, by Qt: %.0f ms; the same bytes: %s)\n", encodedMs,
              timer.nsecsElapsed() / 1e6, encoded == encodedByQt ? "yes" : "NO");

  StoreServices services;
  services.storage = storage;
  services.nowMs = [nowMs] { return nowMs; };
  timer.restart();
  Store store(services);
  std::printf("opened in %.0f ms (%u answers)  (before: 6163 ms)\n", timer.nsecsElapsed() / 1e6, store.reviewCount());

  // "before": the first read in the build before card states were replayed with their answers
  // fetched ahead and queues and glances crossed to the engine without a string per card (load
  // about 6; about 84 ms at load 40); the reads after an edit in the build before the deck list
  // worked out again only the decks an edit touched, when quiet (load about 1).
  std::printf("glances, counts and queues of every deck (after an edit or answer: with new cards waiting):\n");
  std::printf("  first read after opening: %.1f ms  (before: 59 ms)\n", everyDeck(store));
  std::printf("  read again unchanged:     %.3f ms  (before: 4.3 ms)\n", everyDeck(store));
  std::printf("  new cards waiting too:    %.1f ms  (before: 29.5 ms)\n", everyDeck(store, true));
  for (int round = 0; round < 2; ++round) {
    Server::Card changed = store.localCollection().cards[round];
    changed.front = changed.front.value_or(QString()) + QStringLiteral(" (changed)");
    store.saveCard(changed);
    std::printf("  after changing a card:    %.1f ms  (before: 22-25 ms)\n", everyDeck(store, true));
    Server::Card added = store.localCollection().cards[round];
    added.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.saveCard(added);
    std::printf("  after adding a card:      %.1f ms  (before: 22-25 ms)\n", everyDeck(store, true));
    store.answer(store.localCollection().cards[5000 + round].id, 3, 2.0);
    std::printf("  after an answer:          %.1f ms\n", everyDeck(store, true));
  }

  std::printf("main-thread time of one answer:\n");
  store.flushSaves();
  printSpread("writing the file on the main thread (before)", answerTimes(store, 0, 20, true));
  const int writesBefore = store.writer().writes();
  printSpread("handing the file to the writer (now)        ", answerTimes(store, 20, 1000, false));
  store.flushSaves();
  std::printf("  1000 answers took %d writes\n", store.writer().writes() - writesBefore);
  // How long until the file holds an answer given while no write is under way, and the processor
  // time every thread spent on it.
  timer.restart();
  const double cpuBefore = processCpuMs();
  store.answer(store.localCollection().cards[1020].id, 3, 2.0);
  while (!store.writer().idle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  // Before: each save joined the answers' text to the rest in memory first (load about 20); then
  // the build whose saves kept every answer's text in memory and wrote it out (load about 20:
  // 386-669 ms).
  std::printf("  an answer is on disk after %.0f ms, %.0f ms of processor time  (before: 3665 ms; kept in memory: "
              "386-669 ms)\n",
              timer.nsecsElapsed() / 1e6, processCpuMs() - cpuBefore);
  return 0;
}
