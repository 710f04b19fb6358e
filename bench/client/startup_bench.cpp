// Start-up over the large collection kept on this computer (50 decks, 20,000 cards, 1,000,000
// answers): what stands between launching and a filled deck list, step by step, and the whole of
// it as the application does it (the Store opens its collection, then the deck list reads every
// deck's queue, glance and count). Each figure is the median of three runs; the whole start-up runs
// in a new process each time, since a process that has opened the collection once reuses memory
// a launch has to fault in.
//   tessalo_startup_bench [folder]   a folder keeps the collection file for the next run
#include "collections.h"
#include "foundation/SafeFile.h"
#include "store/OpenCollection.h"
#include "store/Store.h"

#include "bench/client/timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

using namespace tessalo;

namespace {

// Wall time, and the processor time of every thread of the process, which a busy machine
// stretches far less.
// Minor page faults count too: on a virtual machine each fresh page can cost microseconds.
struct Spent {
  double wallMs = 0;
  double cpuMs = 0;
  long faults = 0;
};

long pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

Spent spent(const std::function<void()>& work) {
  const double cpuBefore = processCpuMs();
  const long faultsBefore = pageFaults();
  const double wall = bench::timed(work);
  return {wall, processCpuMs() - cpuBefore, pageFaults() - faultsBefore};
}

// The run of median wall time among three.
Spent median(const std::function<Spent()>& run) {
  std::vector<Spent> runs;
  for (int i = 0; i < 3; ++i) runs.push_back(run());
  std::sort(runs.begin(), runs.end(), [](const Spent& a, const Spent& b) { return a.wallMs < b.wallMs; });
  return runs[1];
}

void printBeside(const char* what, Spent now, const char* before) {
  std::printf("%-52s %7.0f ms (cpu %6.0f ms, %7ld page faults)  (before: %s)\n", what, now.wallMs, now.cpuMs,
              now.faults, before);
}

// The deck list's first reads after opening.
void readEveryDeck(const Store& store) {
  for (const auto& deck : store.decks()) {
    (void)store.queue(deck);
    (void)store.glance(deck);
    (void)store.cardCount(deck);
  }
}

// One launch in this process: the store opened, then every deck read. Prints both figures as
// "opened <wall> <cpu> <faults> filled <wall> <cpu> <faults>" for the parent to collect.
int launchOnce(const StoreServices& services) {
  const double cpuBefore = processCpuMs();
  const long faultsBefore = pageFaults();
  QElapsedTimer clock;
  clock.start();
  Store store(services);
  const Spent opened{clock.nsecsElapsed() / 1e6, processCpuMs() - cpuBefore, pageFaults() - faultsBefore};
  readEveryDeck(store);
  const Spent filled{clock.nsecsElapsed() / 1e6, processCpuMs() - cpuBefore, pageFaults() - faultsBefore};
  std::printf("opened %f %f %ld filled %f %f %ld\n", opened.wallMs, opened.cpuMs, opened.faults, filled.wallMs,
              filled.cpuMs, filled.faults);
  std::fflush(stdout);
  // Quitting is not start-up.
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const bool launch = argc > 2 && qstrcmp(argv[1], "--launch") == 0;
  QTemporaryDir scratch;
  const QString home = launch ? QString::fromLocal8Bit(argv[2]) : argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
  FlightRecorder recorder(home + QStringLiteral("/diagnostics"), nullptr);
  const Storage storage{home + QStringLiteral("/Tessalo"), &recorder};
  const qint64 nowMs = StoreServices::systemNowMs();
  StoreServices services;
  services.storage = storage;
  services.nowMs = [nowMs] { return nowMs; };
  if (launch) return launchOnce(services);

  if (!QFile::exists(LocalCollection::fileURL(storage))) {
    if (const QString failed = fixtures::write(QStringLiteral("large"), storage.folder, nowMs); !failed.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(failed));
      return 1;
    }
  }
  std::printf("start-up over %d decks, %d cards, %d answers, median of 3\n", fixtures::largeDecks,
              fixtures::largeCards, fixtures::largeAnswers);

  // "before": wall time of the same step before the file was read into a buffer the fast reader
  // takes without copying it, on the shared 8-core machine at a load of about 50; for decoding,
  // before the answers were read on several threads.
  const QString path = LocalCollection::fileURL(storage);
  const MappedFile file(path);
  printBeside("reading the collection file", median([&] { return spent([&] { (void)MappedFile(path); }); }),
              "1512 ms");
  printBeside("decoding it", median([&] { return spent([&] { (void)json::decode<LocalCollection>(file); }); }),
              "1118 ms at a load of 3");
  // The same reader with its answers read on one thread, as it was before they were shared out.
  const json::Splitting oneThread{std::numeric_limits<qsizetype>::max(), 1};
  printBeside("decoding it on one thread", median([&] {
                return spent([&] { (void)json::decodeFast<LocalCollection>(file.bytes(), true, oneThread); });
              }),
              "1118 ms at a load of 3");
  const LocalCollection decoded = json::decode<LocalCollection>(file);
  printBeside("building the engine from its answers", median([&] {
                LocalCollection copy = decoded;
                return spent([&] { (void)OpenCollection::ofLocal(std::move(copy), storage); });
              }),
              "5265 ms");

  std::vector<std::pair<Spent, Spent>> runs;
  for (int i = 0; i < 3; ++i) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--launch"), home});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
      std::fprintf(stderr, "a launch failed: %s\n", qPrintable(child.errorString()));
      return 1;
    }
    std::pair<Spent, Spent> run;
    if (std::sscanf(child.readAllStandardOutput().constData(), "opened %lf %lf %ld filled %lf %lf %ld",
                    &run.first.wallMs, &run.first.cpuMs, &run.first.faults, &run.second.wallMs, &run.second.cpuMs,
                    &run.second.faults) != 6) {
      std::fprintf(stderr, "a launch printed no figures\n");
      return 1;
    }
    runs.push_back(run);
  }
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.second.wallMs < b.second.wallMs; });
  printBeside("the store opened (read, decode, build the engine)", runs[1].first, "13763 ms");
  printBeside("launch to a filled deck list (aim < 1000 ms)", runs[1].second, "13956 ms");
  return 0;
}
