// tessalo-shots: renders screen states to PNG files from real stores over deterministic fixtures.
//   tessalo-shots --list
//   tessalo-shots --screen S [--state T] [--fixture F] [--appearance dark] --out F.png
//   tessalo-shots --all DIR [--file F]… [--jobs N]
//                                      every row (or the rows of rows/F.cpp), light and dark, each
//                                      drawn twice by N processes, which must agree to the byte
//   tessalo-shots --check DIR          every row drawn, light and dark alike but for colour, no
//                                      two rows with the same picture unless one says why
//   tessalo-shots --show --screen S …  the screen in a real window titled "tessalo-shots: S-T" (a sheet
//                                      keeps its own title), for walks and a look by hand
//   tessalo-shots --write-fixture F (--data DIR | --collection FILE)
// Shots render offscreen with the software backend, in en_US at a fixed clock (fixtures::fixedNowMs),
// their animations on a clock of their own (installShotClock), without a sound or the machine's
// voices (quietSpeech) and as release 1.4. A sheet or alert a row opens over its screen is drawn
// over it, as a dialog sits over its window.
#include "app/WalkProbe.h"
#include "collections.h"
#include "foundation/Build.h"
#include "Quiet.h"
#include "Runner.h"
#include "Shot.h"
#include "ShotRow.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkProxy>
#include <QQuickStyle>
#include <QSaveFile>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <optional>

Q_IMPORT_QML_PLUGIN(TessaloPlugin)

namespace {

using namespace tessalo;
using shots::ShotRow;

QTextStream& err() {
  static QTextStream stream(stderr);
  return stream;
}

std::optional<ShotRow> find(const QString& screen, const QString& state) {
  for (const auto& row : shots::rows()) {
    if (QString::fromUtf8(row.screen) == screen && (state.isEmpty() || QString::fromUtf8(row.state) == state)) {
      return row;
    }
  }
  return std::nullopt;
}

int list() {
  QTextStream out(stdout);
  for (const auto& row : shots::rows()) {
    out << row.screen << '\t' << row.state << '\t' << row.fixture << (row.signedIn ? "\tsigned-in" : "") << '\n';
  }
  return 0;
}

// One row, to a PNG at `out`, or shown in a window when `out` is empty.
int one(ShotRow row, const QString& fixture, const QString& appearance, const QString& out) {
  const QByteArray fixtureName = fixture.toUtf8();
  if (!fixture.isEmpty()) row.fixture = fixtureName.constData();
  if (out.isEmpty()) {
    shots::Shot shot(row, appearance);
    if (const QString failed = shot.open(); !failed.isEmpty()) {
      err() << row.name() << ": " << failed << Qt::endl;
      return 1;
    }
    shot.window().show();
    return QGuiApplication::exec();
  }
  const QTemporaryDir home;
  shots::Picture picture;
  QString failed;
  {
    shots::Shot shot(row, appearance, home.path());
    failed = shot.open();
    if (failed.isEmpty()) failed = shot.render(&picture);
  }
  if (failed.isEmpty() && !picture.image.save(out, "PNG")) failed = out + QStringLiteral(" could not be written");
  if (!failed.isEmpty()) {
    err() << row.name() << ": " << failed << Qt::endl;
    return 1;
  }
  return 0;
}

int writeFixture(const QString& name, const QString& data, const QString& collection) {
  if (!data.isEmpty()) {
    if (const QString failed = fixtures::write(name, data); !failed.isEmpty()) {
      err() << failed << Qt::endl;
      return 1;
    }
  }
  if (!collection.isEmpty()) {
    const auto fixture = fixtures::make(name);
    QSaveFile file(collection);
    if (!fixture || !file.open(QIODevice::WriteOnly) || file.write(fixtures::serviceCollection(*fixture)) < 0 ||
        !file.commit()) {
      err() << collection << ": could not be written" << Qt::endl;
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool showing = false;
  for (int i = 1; i < argc; ++i) showing = showing || qstrcmp(argv[i], "--show") == 0;
  if (!showing) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  qputenv("TZ", "UTC");
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  QGuiApplication application(argc, argv);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  // The names and the version a release carries; the update rows offer 2.0 to this 1.4.
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessalo"));
  QGuiApplication::setApplicationVersion(QStringLiteral("1.4"));
  // And the stamp of that release, not of the revision the tool was built from.
  Build::replace({.sha = QStringLiteral("4d1c7a9e2b6f03d58e17c2a94b60f3e8d72a15c9"),
                  .subject = QStringLiteral("Release 1.4"),
                  .committed = QStringLiteral("2026-01-12T16:05:00Z"),
                  .branch = QStringLiteral("main"),
                  .builtAt = QStringLiteral("2026-01-12T16:40:00Z")},
                 QStringLiteral("214"));
  installWalkProbe();
  shots::quietSpeech();
  // A shown window keeps the wall clock for its animations: a walk presses keys in real time.
  if (!showing) {
    shots::installShotClock();
    // A text cursor blinks on a timer of the wall clock: in a shot it stands still, shown.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Renders screen states to PNG files."));
  parser.addHelpOption();
  const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Lists the rows."));
  const QCommandLineOption screenOption(QStringLiteral("screen"), QStringLiteral("The screen."), QStringLiteral("S"));
  const QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("Its state."), QStringLiteral("T"));
  const QCommandLineOption fixtureOption(QStringLiteral("fixture"), QStringLiteral("Another fixture."), QStringLiteral("F"));
  const QCommandLineOption appearanceOption(QStringLiteral("appearance"), QStringLiteral("light or dark."),
                                            QStringLiteral("A"), QStringLiteral("light"));
  const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The PNG to write."), QStringLiteral("F.png"));
  const QCommandLineOption allOption(QStringLiteral("all"), QStringLiteral("Every row into a folder."), QStringLiteral("DIR"));
  const QCommandLineOption fileOption(QStringLiteral("file"), QStringLiteral("With --all: the rows of rows/F.cpp only."),
                                      QStringLiteral("F"));
  const QCommandLineOption jobsOption(QStringLiteral("jobs"), QStringLiteral("With --all: the processes that draw."),
                                      QStringLiteral("N"), QString::number(QThread::idealThreadCount()));
  const QCommandLineOption workerOption(QStringLiteral("worker"), QStringLiteral("Draws for --all."), QStringLiteral("DIR"));
  const QCommandLineOption checkOption(QStringLiteral("check"), QStringLiteral("Checks a folder --all wrote."),
                                       QStringLiteral("DIR"));
  const QCommandLineOption showOption(QStringLiteral("show"), QStringLiteral("Shows the screen in a window."));
  const QCommandLineOption writeOption(QStringLiteral("write-fixture"), QStringLiteral("Writes a fixture."),
                                       QStringLiteral("F"));
  const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("The data folder to write."),
                                      QStringLiteral("DIR"));
  const QCommandLineOption collectionOption(QStringLiteral("collection"),
                                            QStringLiteral("The stand-in service's collection file to write."),
                                            QStringLiteral("FILE"));
  parser.addOptions({listOption, screenOption, stateOption, fixtureOption, appearanceOption, outOption, allOption,
                     fileOption, jobsOption, workerOption, checkOption, showOption, writeOption, dataOption,
                     collectionOption});
  parser.process(application);

  if (parser.isSet(listOption)) return list();
  if (parser.isSet(workerOption)) return shots::renderWork(parser.value(workerOption));
  if (parser.isSet(allOption)) {
    return shots::renderAll(parser.value(allOption), parser.values(fileOption), parser.value(jobsOption).toInt());
  }
  if (parser.isSet(checkOption)) return shots::checkAll(parser.value(checkOption));
  if (parser.isSet(writeOption)) {
    if (!parser.isSet(dataOption) && !parser.isSet(collectionOption)) parser.showHelp(2);
    return writeFixture(parser.value(writeOption), parser.value(dataOption), parser.value(collectionOption));
  }
  if (!parser.isSet(screenOption)) parser.showHelp(2);
  const QString appearance = parser.value(appearanceOption);
  if (appearance != QLatin1String("light") && appearance != QLatin1String("dark")) {
    err() << "--appearance is light or dark" << Qt::endl;
    return 2;
  }
  const auto row = find(parser.value(screenOption), parser.value(stateOption));
  if (!row) {
    err() << "no row for screen \"" << parser.value(screenOption) << "\" state \"" << parser.value(stateOption)
          << "\"; --list shows them" << Qt::endl;
    return 2;
  }
  if (parser.isSet(showOption)) return one(*row, parser.value(fixtureOption), appearance, {});
  if (!parser.isSet(outOption)) parser.showHelp(2);
  return one(*row, parser.value(fixtureOption), appearance, parser.value(outOption));
}
