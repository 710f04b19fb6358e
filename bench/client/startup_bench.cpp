// Start-up over the large collection kept on this computer (50 decks, 20,000 cards, 1,000,000
// answers): what stands between launching and a filled deck list, step by step, and the whole of
// it as the application does it (the Store opens its collection, then the deck list reads every
// deck's queue, glance and count). Each figure is the median of three runs.
//   tessalo_startup_bench [folder]   a folder keeps the collection file for the next run
#include "collections.h"
#include "models/OpenCollection.h"
#include "models/Store.h"
#include "support/SafeFile.h"

#include "bench/client/timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tessalo;

namespace {

// Wall time, and the processor time of every thread of the process, which a busy machine
// stretches far less.
struct Spent {
  double wallMs = 0;
  double cpuMs = 0;
};

double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

Spent spent(const std::function<void()>& work) {
  const double cpuBefore = processCpuMs();
  const double wall = bench::timed(work);
  return {wall, processCpuMs() - cpuBefore};
}

// The run of median wall time among three.
Spent median(const std::function<Spent()>& run) {
  std::vector<Spent> runs;
  for (int i = 0; i < 3; ++i) runs.push_back(run());
  std::sort(runs.begin(), runs.end(), [](const Spent& a, const Spent& b) { return a.wallMs < b.wallMs; });
  return runs[1];
}

void printBeside(const char* what, Spent now, const char* before) {
  std::printf("%-52s %7.0f ms (cpu %6.0f ms)  (before: %s)\n", what, now.wallMs, now.cpuMs, before);
}

// The deck list's first reads after opening.
void readEveryDeck(const Store& store) {
  for (const auto& deck : store.decks()) {
    (void)store.queue(deck);
    (void)store.glance(deck);
    (void)store.cardCount(deck);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir scratch;
  const QString home = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
  FlightRecorder recorder(home + QStringLiteral("/diagnostics"), nullptr);
  const Storage storage{home + QStringLiteral("/Tessalo"), &recorder};
  const qint64 nowMs = StoreServices::systemNowMs();
  if (!QFile::exists(LocalCollection::fileURL(storage))) {
    if (const QString failed = fixtures::write(QStringLiteral("large"), storage.folder, nowMs); !failed.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(failed));
      return 1;
    }
  }
  std::printf("start-up over %d decks, %d cards, %d answers, median of 3\n", fixtures::largeDecks,
              fixtures::largeCards, fixtures::largeAnswers);

  // "before": wall time of the same step before the file was read into a buffer the fast reader
  // takes without copying it, on the shared 8-core machine at a load of about 50.
  const QString path = LocalCollection::fileURL(storage);
  const QByteArray bytes = readWholeFile(path);
  printBeside("reading the collection file", median([&] { return spent([&] { (void)readWholeFile(path); }); }),
              "1512 ms");
  printBeside("decoding it", median([&] { return spent([&] { (void)json::decode<LocalCollection>(bytes); }); }),
              "5992 ms");
  const LocalCollection decoded = json::decode<LocalCollection>(bytes);
  printBeside("building the engine from its answers", median([&] {
                LocalCollection copy = decoded;
                return spent([&] { (void)OpenCollection::ofLocal(std::move(copy), storage); });
              }),
              "5265 ms");

  StoreServices services;
  services.storage = storage;
  services.nowMs = [nowMs] { return nowMs; };
  // The store is left out of the figures once the deck list is filled: quitting is not start-up.
  std::vector<std::pair<Spent, Spent>> runs;
  for (int i = 0; i < 3; ++i) {
    const double cpuBefore = processCpuMs();
    QElapsedTimer clock;
    clock.start();
    Store store(services);
    const Spent opened{clock.nsecsElapsed() / 1e6, processCpuMs() - cpuBefore};
    readEveryDeck(store);
    runs.emplace_back(opened, Spent{clock.nsecsElapsed() / 1e6, processCpuMs() - cpuBefore});
  }
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.second.wallMs < b.second.wallMs; });
  printBeside("the store opened (read, decode, build the engine)", runs[1].first, "13763 ms");
  printBeside("launch to a filled deck list (aim < 1000 ms)", runs[1].second, "13956 ms");
  return 0;
}
