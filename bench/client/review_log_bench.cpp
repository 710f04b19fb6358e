// The review log over the large collection (50 decks, 20,000 cards, 1,000,000 answers): a reload
// and a filter change of the whole collection, a deck of some 20,000 answers, and one screenful
// (40 rows with their texts and the one interval look-up they share), plus an offscreen page's
// first frame. A plain program that prints its figures.
#include "collections.h"
#include "kit/StoreType.h"
#include "reviewlog/ReviewLogModel.h"
#include "store/Store.h"

#include "bench/client/timing.h"
#include "client/tests/MemoryKeychain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(TessaloPlugin)

using namespace tessalo;
using bench::print;
using bench::timed;

namespace {

// The median of five runs.
double median(const std::function<void()>& work) {
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) runs.push_back(timed(work));
  std::sort(runs.begin(), runs.end());
  return runs[2];
}

// Every role of rows [first, first + count), as a view building them asks.
void readRows(ReviewLogRows& rows, int first, int count) {
  const auto roles = rows.roleNames().keys();
  for (int row = first; row < first + count && row < rows.rowCount(); ++row) {
    for (const int role : roles) rows.data(rows.index(row), role);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  std::printf("review log over %d decks, %d cards, %d answers\n", fixtures::largeDecks, fixtures::largeCards,
              fixtures::largeAnswers);

  QTemporaryDir home;
  FlightRecorder recorder{home.path() + QStringLiteral("/diagnostics"), nullptr};
  Storage storage{home.path() + QStringLiteral("/Tessalo"), &recorder};
  test::MemoryKeychain keychain{recorder};
  auto fixture = fixtures::make(QStringLiteral("large"));
  fixtures::nameAnswersAsTheEngine(*fixture);
  fixtures::write(*fixture, storage.folder);
  StoreServices services;
  services.keychain = &keychain;
  services.storage = storage;
  services.nowMs = [] { return fixtures::fixedNowMs; };
  Store store(services);

  ReviewLogModel whole;
  whole.setStore(&store);
  print("collection: first reload", timed([&] { whole.reload(); }));
  std::printf("%-58s %10lld\n", "collection: answers", static_cast<long long>(whole.scoped().size()));
  print("collection: reload (median of 5)", median([&] { whole.reload(); }));
  print("collection: filter change (median of 5)", median([&] {
          whole.setFilter(2);
          whole.setFilter(0);
        }) / 2);

  ReviewLogModel deck;
  deck.setStore(&store);
  deck.setDeckId(store.decks().first().id);
  print("deck: reload (median of 5)", median([&] { deck.reload(); }));
  std::printf("%-58s %10lld\n", "deck: answers", static_cast<long long>(deck.scoped().size()));

  // Each run reads rows no run read before, so texts and intervals are worked out afresh.
  whole.reload();
  int screen = 0;
  print("screenful: 40 rows' texts and their intervals (median of 5)", median([&] {
          const int first = ++screen * 5000;
          readRows(*whole.rows(), first, 40);
          QCoreApplication::processEvents();
          readRows(*whole.rows(), first, 40);
        }));

  CurrentStore::use(&store);
  QQuickView view;
  view.engine()->addImportPath(QStringLiteral("qrc:/"));
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(860, 640);
  print("offscreen page: to first frame", timed([&] {
          view.setSource(QUrl(QStringLiteral("qrc:/Tessalo/reviewlog/ReviewLog.qml")));
          view.show();
          QCoreApplication::processEvents();
          view.grabWindow();
        }));
  CurrentStore::use(nullptr);
  return 0;
}
