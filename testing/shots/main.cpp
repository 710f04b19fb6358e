// tessalo-shots: renders screen states to PNG files from real stores over deterministic fixtures.
//   tessalo-shots --list
//   tessalo-shots --screen S [--state T] [--fixture F] [--appearance dark] --out F.png
//   tessalo-shots --all DIR            every row, light and dark, plus DIR/shots.tsv (name, width, height)
//   tessalo-shots --check DIR          each PNG of DIR/shots.tsv has its size and is not flat
//   tessalo-shots --show --screen S …  the screen in a real window titled "tessalo-shots: S-T" (a sheet
//                                      keeps its own title), for walks and a look by hand
//   tessalo-shots --write-fixture F (--data DIR | --collection FILE)
// Shots render offscreen with the software backend, in en_US at a fixed clock (fixtures::fixedNowMs).
// A sheet or alert a row opens over its screen is drawn centred on it, as a dialog sits over its
// window.
#include "app/WalkProbe.h"
#include "collections.h"
#include "kit/Theme.h"
#include "ShotRow.h"
#include "tests/Await.h"
#include "tests/MemoryKeychain.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkProxy>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(TessaloPlugin)

namespace {

using namespace tessalo;
using shots::ShotRow;

QTextStream& err() {
  static QTextStream stream(stderr);
  return stream;
}

// Lets pending work (image loads, bindings, layouts, the first frames) finish.
void settleEvents(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Everything one shot needs, torn down in reverse order of construction.
class Shot {
 public:
  Shot(const ShotRow& row, const QString& appearance) : row_(row), appearance_(appearance) {}

  QString open() {
    const QString folder = home_.path() + QStringLiteral("/Tessalo");
    // A walk that ends by closing the shown window reads the collection afterwards.
    home_.setAutoRemove(qEnvironmentVariableIsEmpty("TESSALO_SHOTS_KEEP"));
    const auto fixture = fixtures::make(QString::fromUtf8(row_.fixture));
    if (!fixture) return QStringLiteral("unknown fixture \"%1\"").arg(QString::fromUtf8(row_.fixture));
    if (!row_.signedIn) {
      if (const QString failed = fixtures::write(*fixture, folder); !failed.isEmpty()) return failed;
    } else {
      startService(*fixture);
    }
    StoreServices services;
    services.keychain = &keychain_;
    services.storage = Storage{folder, &recorder_};
    services.nowMs = [] { return fixtures::fixedNowMs; };
    services.network = &network_;
    services.deviceName = QStringLiteral("Shots");
    services.serverAddress = QStringLiteral(TESSALO_SITE_HOST);
    store_ = std::make_unique<Store>(services);
    if (row_.signedIn) test::await(store_->load());

    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    applyAppearance();
    owner_ = std::make_unique<QObject>();
    shots::ShotScene scene{*store_, *engine_, service_.get(), owner_.get(), {}};
    if (row_.setup) row_.setup(scene);

    QUrl url(QString::fromUtf8(row_.qml));
    if (!QFile::exists(QStringLiteral(":") + url.path())) {
      scene.properties = {{QStringLiteral("missing"), url.toString()}};
      url = QUrl(QStringLiteral("qrc:/shots/Placeholder.qml"));
    }
    component_ = std::make_unique<QQmlComponent>(engine_.get(), url);
    std::unique_ptr<QObject> root(component_->createWithInitialProperties(scene.properties));
    if (!root) return component_->errorString().trimmed();
    if (row_.ready) row_.ready(root.get(), scene);

    if (auto* window = qobject_cast<QQuickWindow*>(root.get())) {
      window_.reset(window);
      root.release();
    } else if (auto* item = qobject_cast<QQuickItem*>(root.get())) {
      auto view = std::make_unique<QQuickView>(engine_.get(), nullptr);
      view->setResizeMode(QQuickView::SizeViewToRootObject);
      // Sheets and other content without a background of their own sit on the window's paper.
      view->setColor(Theme::instance()->paper());
      view->setContent(url, component_.get(), root.release());
      if (item->width() <= 0 || item->height() <= 0) return QStringLiteral("the root item has no size");
      view->resize(qCeil(item->width()), qCeil(item->height()));
      view->setTitle(QStringLiteral("tessalo-shots: ") + row_.name());
      window_ = std::move(view);
    } else {
      return QStringLiteral("the root object is neither an item nor a window");
    }
    return {};
  }

  QQuickWindow& window() { return *window_; }

  // Draws the window and saves it; answers the error, or an empty text.
  QString render(const QString& path, QSize* size) {
    window_->show();
    settleEvents(150);
    QImage image = window_->grabWindow();
    if (image.isNull()) return QStringLiteral("nothing was drawn");
    drawSheets(image);
    *size = image.size();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
      return QStringLiteral("%1 could not be written").arg(path);
    }
    return {};
  }

  ~Shot() {
    window_.reset();
    component_.reset();
    owner_.reset();
    engine_.reset();
    store_.reset();
    recorder_.flush();
  }

 private:
  void startService(const fixtures::Fixture& fixture) {
    service_ = std::make_unique<testing::StandIn>();
    const std::string email = "ada@example.com";
    service_->addAccount(email, "correct horse", "Ada");
    service_->setClock(fixtures::fixedNowMs);
    auto collection = nlohmann::json::parse(fixtures::serviceCollection(fixture).toStdString());
    const nlohmann::json events = collection["events"];
    collection.erase("events");
    service_->setCollection(email, collection);
    service_->addEvents(email, events);
    if (row_.prepareService) row_.prepareService(*service_);
    const std::string token = service_->addDevice(email, "Shots");
    const Server::Credentials credentials{QUrl(QString::fromStdString(service_->baseUrl())),
                                          QString::fromStdString(service_->deviceId(token)),
                                          QString::fromStdString(token), QString::fromStdString(email)};
    keychain_.items.insert(QStringLiteral("current"), json::encode(credentials));
  }

  void applyAppearance();

  void drawSheets(QImage& image) const {
    QPainter painter(&image);
    for (QWindow* other : QGuiApplication::topLevelWindows()) {
      auto* sheet = qobject_cast<QQuickWindow*>(other);
      if (sheet == nullptr || sheet == window_.get() || !sheet->isVisible()) continue;
      const QImage drawn = sheet->grabWindow();
      const QPoint at((image.width() - drawn.width()) / 2, (image.height() - drawn.height()) / 2);
      const QRect frame(at, drawn.size());
      // A soft shadow, as a desktop draws under a dialog, so that the sheet stands off its screen.
      for (int spread = 12; spread > 1; --spread) {
        painter.fillRect(frame.adjusted(-spread, -spread + 4, spread, spread + 4), QColor(0, 0, 0, 5));
      }
      painter.fillRect(frame.adjusted(-1, -1, 1, 1), Theme::instance()->hair());
      painter.drawImage(at, drawn);
    }
  }

  const ShotRow& row_;
  QString appearance_;
  QTemporaryDir home_;
  FlightRecorder recorder_{home_.path() + QStringLiteral("/diagnostics"), nullptr};
  test::MemoryKeychain keychain_{recorder_};
  ManualNetworkMonitor network_;
  std::unique_ptr<testing::StandIn> service_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QObject> owner_;
  std::unique_ptr<QQmlComponent> component_;
  std::unique_ptr<QQuickWindow> window_;
};

void Shot::applyAppearance() { Theme::instance()->applyAppearance(appearance_); }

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
  Shot shot(row, appearance);
  QString failed = shot.open();
  if (failed.isEmpty() && out.isEmpty()) {
    shot.window().show();
    return QGuiApplication::exec();
  }
  QSize size;
  if (failed.isEmpty()) failed = shot.render(out, &size);
  if (!failed.isEmpty()) {
    err() << row.name() << ": " << failed << Qt::endl;
    return 1;
  }
  return 0;
}

int all(const QString& folder) {
  if (!QDir().mkpath(folder)) {
    err() << folder << ": the folder could not be made" << Qt::endl;
    return 1;
  }
  QString manifest;
  int failures = 0;
  for (const auto& row : shots::rows()) {
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
      const QString name = row.name() + (appearance == QLatin1String("dark") ? QStringLiteral("-dark") : QString());
      Shot shot(row, appearance);
      QSize size;
      QString failed = shot.open();
      if (failed.isEmpty()) failed = shot.render(folder + u'/' + name + QStringLiteral(".png"), &size);
      if (!failed.isEmpty()) {
        err() << name << ": " << failed << Qt::endl;
        ++failures;
        continue;
      }
      manifest += QStringLiteral("%1\t%2\t%3\n").arg(name).arg(size.width()).arg(size.height());
    }
  }
  QSaveFile file(folder + QStringLiteral("/shots.tsv"));
  if (!file.open(QIODevice::WriteOnly) || file.write(manifest.toUtf8()) < 0 || !file.commit()) {
    err() << "shots.tsv could not be written" << Qt::endl;
    return 1;
  }
  return failures == 0 ? 0 : 1;
}

// An image is flat when nearly all of it is one colour: a screen that failed to draw.
bool flat(const QImage& image) {
  const QRgb first = image.pixel(0, 0);
  qint64 other = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) other += image.pixel(x, y) != first;
  }
  return other * 1000 < qint64(image.width()) * image.height();
}

int check(const QString& folder) {
  QFile file(folder + QStringLiteral("/shots.tsv"));
  if (!file.open(QIODevice::ReadOnly)) {
    err() << file.fileName() << ": missing" << Qt::endl;
    return 1;
  }
  int checked = 0, failures = 0;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split(u'\t');
    const QString name = fields.value(0);
    const QSize size(fields.value(1).toInt(), fields.value(2).toInt());
    const QImage image(folder + u'/' + name + QStringLiteral(".png"));
    ++checked;
    if (image.isNull()) {
      err() << name << ": no PNG" << Qt::endl;
      ++failures;
    } else if (image.size() != size || size.isEmpty()) {
      err() << name << ": " << image.width() << "x" << image.height() << ", drawn at " << size.width() << "x"
            << size.height() << Qt::endl;
      ++failures;
    } else if (flat(image)) {
      err() << name << ": flat, nothing drawn" << Qt::endl;
      ++failures;
    }
  }
  std::printf("%d passed, %d failed\n", checked - failures, failures);
  return failures == 0 && checked > 0 ? 0 : 1;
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
  installWalkProbe();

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
                     checkOption, showOption, writeOption, dataOption, collectionOption});
  parser.process(application);

  if (parser.isSet(listOption)) return list();
  if (parser.isSet(allOption)) return all(parser.value(allOption));
  if (parser.isSet(checkOption)) return check(parser.value(checkOption));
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
