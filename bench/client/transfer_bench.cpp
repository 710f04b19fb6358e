// Anki import and export at size. Choosing a .colpkg of 20,000 notes and 1,000,000 answers: the
// copy, the engine's open and the preview, each timed alone, then the whole `choose` as the
// import sheet runs it, with the longest stall of the main event loop meanwhile (aim: under
// 50 ms). Then saving a 200 MB package over an existing file as the export flow does.
//
// usage: tessalo_transfer_bench
#include "bench/client/timing.h"
#include "bench/import/large_package.h"
#include "client/foundation/SafeFile.h"
#include "client/store/AnkiImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace tessalo;

namespace {

// Runs the task on the event loop to its end, noting the longest gap between two turns of it.
double longestStallDuring(QCoro::Task<void> task, bool& done) {
  QTimer tick;
  QElapsedTimer since;
  double longest = 0;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest = std::max(longest, since.nsecsElapsed() / 1e6);
    since.restart();
  });
  since.start();
  tick.start();
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  longest = std::max(longest, since.nsecsElapsed() / 1e6);
  (void)task;
  return longest;
}

QCoro::Task<void> choosing(AnkiImport& model, QString path, bool& done) {
  co_await model.choose(path, nullptr);
  done = true;
}

void chooseLargePackage(const QTemporaryDir& temp, const QString& source) {
  std::printf("package: %s, %.1f MB\n", qPrintable(source), QFile(source).size() / 1e6);

  const QString copy = temp.filePath(QStringLiteral("copy.colpkg"));
  bench::print("copy to the temporary folder", bench::timed([&] { QFile::copy(source, copy); }));
  std::optional<AnkiPackage> opened;
  bench::print("AnkiPackage::open", bench::timed([&] {
                 opened.emplace(AnkiPackage::open(copy.toStdString(), temp.path().toStdString()));
               }));
  AnkiPreview preview;
  bench::print("preview (main thread)", bench::timed([&] { preview = opened->preview(); }));
  opened.reset();
  QFile::remove(copy);
  std::printf("preview: %s\n", qPrintable(AnkiImport::previewSentence(preview)));

  const auto model = std::make_shared<AnkiImport>();
  bool done = false;
  QElapsedTimer whole;
  whole.start();
  auto task = choosing(*model, source, done);
  const double stall = longestStallDuring(std::move(task), done);
  bench::print("choose: copy, open and preview", whole.nsecsElapsed() / 1e6);
  bench::print("longest main-loop stall during choose (aim < 50)", stall);
  model->reset();
}

void saveOverExistingFile(const QTemporaryDir& temp) {
  const QString package = temp.filePath(QStringLiteral("export.apkg"));
  const QString destination = temp.filePath(QStringLiteral("saved.apkg"));
  {
    QFile file(package);
    if (!file.open(QIODevice::WriteOnly)) return;
    const QByteArray block(1 << 20, 'x');
    for (int n = 0; n < 200; ++n) file.write(block);
    QFile old(destination);
    if (old.open(QIODevice::WriteOnly)) old.write("an earlier export");
  }
  QFile source(package);
  if (!source.open(QIODevice::ReadOnly)) return;
  std::optional<QString> failure;
  bench::print("save 200 MB over an existing file", bench::timed([&] { failure = saveCopy(source, destination); }));
  if (failure) std::printf("save failed: %s\n", qPrintable(*failure));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Made once in the system's temporary folder; the copies go to a folder of this run.
  const QString source = QString::fromStdString(bench::package(20'000, 1'000'000, "colpkg").string());
  QTemporaryDir temp;
  qputenv("TMPDIR", temp.path().toUtf8());
  chooseLargePackage(temp, source);
  saveOverExistingFile(temp);
  return 0;
}
