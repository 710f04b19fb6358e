// The tessalo executable. Start-up order matters: a second launch hands its link to the running
// instance and ends before anything touches a file; the first one carries older settings over,
// makes the store, the delegate and the main window, and runs the launch steps once the first
// frame is on screen.
#include "account/AccountStatus.h"
#include "app/AppDelegate.h"
#include "app/NestedLoopWatch.h"
#include "app/WalkProbe.h"
#include "foundation/DataFolder.h"
#include "foundation/FlightRecorder.h"
#include "foundation/LegacyIdentity.h"
#include "foundation/Preferences.h"
#include "kit/KeyboardUse.h"
#include "kit/Theme.h"
#include "navigation/SettingsWindow.h"
#include "SingleInstance.h"
#include "store/AnkiImport.h"
#include "store/Store.h"
#include "updates/SettingsUpdateResume.h"
#include "updates/updater/Relaunch.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstring>
#include <memory>

Q_IMPORT_QML_PLUGIN(TessaloPlugin)

namespace {

using namespace tessalo;

const QUrl mainWindowFile(QStringLiteral("qrc:/Tessalo/app/Main.qml"));
constexpr int launchStepsLatestMs = 1000;

// The link the application was opened with, or an empty text.
QString openedLink(const QGuiApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Tessalo: flashcards with spaced repetition."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("A tessalo: link to open."), QStringLiteral("[link]"));
  parser.process(app);
  return parser.positionalArguments().value(0);
}

int handedOverExit(SingleInstance::Outcome outcome) {
  switch (outcome) {
    case SingleInstance::Outcome::handedOver: return 0;
    case SingleInstance::Outcome::refused:
      std::fputs("tessalo: the running Tessalo did not take that link\n", stderr);
      return 2;
    default:
      std::fputs("tessalo: the running Tessalo did not answer\n", stderr);
      return 1;
  }
}

// "--version" answers without a display: the updater asks a newly unpacked version this before
// it installs it.
bool askedForVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (askedForVersion(argc, argv)) {
    std::printf("Tessalo %s\n", TESSALO_VERSION);
    return 0;
  }
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  QGuiApplication::setApplicationName(Preferences::applicationID());
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessalo"));
  QGuiApplication::setDesktopFileName(Preferences::applicationID());
  QGuiApplication::setApplicationVersion(QStringLiteral(TESSALO_VERSION));
  WatchedApplication app(argc, argv);
  // Until the window is up and the store has started, nothing may wait on a loop of its own.
  NestedLoopWatch loops;
  QObject::connect(&loops, &NestedLoopWatch::nested, [](const QString& where) {
    FlightRecorder::shared().record(QStringLiteral("launch.nested-loop"), QStringLiteral("an event loop ran ") + where,
                                    FlightRecorder::Level::error);
  });
  const QString link = openedLink(app);

  SingleInstance instance(SingleInstance::socketPath(Preferences::applicationID()));
  if (const auto outcome = instance.claim(link); outcome != SingleInstance::Outcome::first) {
    return handedOverExit(outcome);
  }

  LegacyIdentity::adopt(LegacyIdentity::identifiers(), Preferences::shared().settings());
  Theme::fontsRegistered();
  Theme::instance()->applyAppearance(Preferences::shared().appearance());
  QObject::connect(&Preferences::shared(), &Preferences::appearanceChanged, Theme::instance(),
                   [] { Theme::instance()->applyAppearance(Preferences::shared().appearance()); });
  SettingsUpdateResume::folder = dataFolder();
  SettingsUpdateResume::settingsVisible = [] { return SettingsWindowController::shared().settingsVisible(); };
  installWalkProbe();
  KeyboardUse::shared();  // hears the first key, before any screen draws a ring
  Store::shared();  // the collection opens (or waits for its load) before any screen reads it
  SettingsServices& settings = SettingsWindowController::shared().services();
  settings.credentials = [] { return Store::shared().credentials(); };
  settings.refreshAccount = [](std::optional<wire::Credentials> credentials, bool force) {
    AccountStatus::shared().refresh(std::move(credentials), force);
  };
  settings.rememberPane = [](const QString& word) { SettingsUpdateResume::pane = word; };
  AppDelegate delegate;
  instance.receive = [&delegate](const QString& message) {
    if (message.isEmpty()) {
      delegate.showMain();
      return true;
    }
    return delegate.openLink(message);
  };
  if (!link.isEmpty()) delegate.openLink(link);

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  delegate.openMainWindow = [&engine] { engine.load(mainWindowFile); };
  SettingsWindowController::shared().openMain = delegate.openMainWindow;
  engine.load(mainWindowFile);
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window) {
    std::fputs("tessalo: the main window could not be made\n", stderr);
    FlightRecorder::shared().record(QStringLiteral("app"), QStringLiteral("the main window could not be made"),
                                    FlightRecorder::Level::error);
    FlightRecorder::shared().flush();
    return 1;
  }
  // The launch steps follow the first frame drawn.
  QObject::connect(window, &QQuickWindow::frameSwapped, &delegate, &AppDelegate::finishLaunching,
                   Qt::SingleShotConnection);
  // The start-up benchmark: the first frame's wall-clock time, then the process ends.
  if (qEnvironmentVariableIsSet("TESSALO_EXIT_AFTER_FIRST_FRAME")) {
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
          std::printf("first frame at %lld ms\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
          std::fflush(stdout);
          QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
  }
  // A window that never draws (minimised at start, or no display to draw on) still launches.
  QTimer::singleShot(launchStepsLatestMs, &delegate, &AppDelegate::finishLaunching);
  auto drawn = std::make_shared<bool>(false);
  const auto stopWhenStarted = [&loops, drawn] {
    if (*drawn && !Store::shared().starting()) loops.stop();
  };
  QObject::connect(
      window, &QQuickWindow::frameSwapped, &loops,
      [drawn, stopWhenStarted] {
        *drawn = true;
        stopWhenStarted();
      },
      Qt::SingleShotConnection);
  QObject::connect(&Store::shared(), &Store::startingChanged, &loops, stopWhenStarted);
  loops.mainLoopStarting();
  const int status = app.exec();
  AnkiImport::removeLeftCopies();
  if (Relaunch::requested().isEmpty()) return status;
  // The new version starts only once nothing of this one can take its hand-over.
  FlightRecorder::shared().flush();
  instance.close();
  Relaunch::perform();
  return 1;
}
