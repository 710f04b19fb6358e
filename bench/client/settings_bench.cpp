// The settings page over the large collection (50 decks, 20,000 cards, 1,000,000 answers): the
// build of the page's models on such a store, and retention commits: their time on the main thread
// and until the new engine is in place, beside the engine rebuilt on the main thread as it was
// before. A plain program that prints its figures, and the machine's load beside them.
#include "bench/client/timing.h"
#include "collections.h"
#include "settings/GeneralPaneModel.h"
#include "settings/SchedulingPaneModel.h"
#include "settings/SettingsPageModel.h"
#include "settings/SettingsRailModel.h"
#include "store/Store.h"

#include "client/tests/MemoryKeychain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace tessalo;
using bench::print;
using bench::timed;

namespace {

// Prints the first line of /proc/loadavg as read, relying on its own newline; where the file
// cannot be opened nothing is printed.
void printLoad() {
  QFile loadavg(QStringLiteral("/proc/loadavg"));
  if (loadavg.open(QIODevice::ReadOnly)) {
    std::printf("load average (1, 5, 15 min): %s", loadavg.readLine().constData());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QGuiApplication is constructed, which is when Qt picks its platform.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  std::printf("settings page over %d decks, %d cards, %d answers\n", fixtures::largeDecks, fixtures::largeCards,
              fixtures::largeAnswers);

  QTemporaryDir home;
  FlightRecorder recorder{home.path() + QStringLiteral("/diagnostics"), nullptr};
  Storage storage{home.path() + QStringLiteral("/Tessalo"), &recorder};
  test::MemoryKeychain keychain{recorder};
  auto fixture = fixtures::make(QStringLiteral("large"));
  fixtures::write(*fixture, storage.folder);
  StoreServices services;
  services.keychain = &keychain;
  services.storage = storage;
  services.nowMs = [] { return fixtures::fixedNowMs; };
  Store store(services);
  std::printf("answers in the engine: %u\n", store.reviewCount());

  SettingsWindowState state;
  // Preferences live in an ini file in the temporary home, so this run writes only there.
  Preferences preferences(std::make_unique<QSettings>(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
  // All four models are built and destroyed inside the timed span, so the figure includes their
  // destruction and the fitDetail and accountLine reads.
  print("page, rail and both panes' models built", timed([&] {
          SettingsPageModel page;
          page.setState(&state);
          page.setStore(&store);
          SettingsRailModel rail;
          rail.setState(&state);
          rail.setStore(&store);
          GeneralPaneModel general(preferences, {});
          SchedulingPaneModel scheduling;
          scheduling.setStore(&store);
          (void)scheduling.fitDetail();
          (void)rail.accountLine();
        }));

  printLoad();
  const LocalCollection& local = store.localCollection();
  // The baseline: the engine built from the config with every review merged in, all on the calling
  // thread, to compare with the commits below.
  print("engine rebuilt on the main thread (as before)", timed([&] {
          auto engine = OpenCollection::engineFor(local.config);
          mergeInto(*engine, local.reviews);
        }));
  SchedulingPaneModel scheduling;
  scheduling.setStore(&store);
  // Each commit is timed on the main thread, then the loop is turned until the store reports no
  // rebuild under way.
  for (int percent : {85, 86, 90}) {
    const QByteArray what = QByteArrayLiteral("retention commit to ") + QByteArray::number(percent) + "% (main thread)";
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    print(what.constData(), timed([&] { scheduling.commitRetention(percent); }));
    double longestTurn = 0;
    // Each loop turn is timed on its own and the longest kept; the 200 µs sleep keeps the wait
    // from spinning on an empty event queue.
    while (store.rebuildingEngine()) {
      longestTurn = std::max(longestTurn, timed([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
      QThread::usleep(200);
    }
    // sinceCommit started before the commit, so this figure includes the commit's own main-thread
    // time.
    print("  until its engine is in place", sinceCommit.nsecsElapsed() / 1e6);
    print("  longest main-loop turn meanwhile (putting it in place)", longestTurn);
  }
  printLoad();
  // Times writing the collection file that the commits left pending.
  print("collection file written after the last commit", timed([&] { store.flushSaves(); }));
  return 0;
}
