#include "Shot.h"

#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"
#include "kit/KeyboardUse.h"
#include "kit/Theme.h"
#include "tests/Await.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <deque>

namespace tessalo::shots {
namespace {

class ShotClock final : public QAnimationDriver {
 public:
  ShotClock() {
    install();
    // Running from the start and never stopped, so that the animations read this clock alone and
    // never the wall clock between two runs of animations.
    QAnimationDriver::start();
  }
  qint64 elapsed() const override { return now_; }
  void step(int ms) {
    now_ += ms;
    advance();
  }

 protected:
  void stop() override {}

 private:
  qint64 now_ = 0;
};

ShotClock*& installedClock() {
  static ShotClock* installed = nullptr;
  return installed;
}

ShotClock* clock() {
  if (installedClock() == nullptr) installedClock() = new ShotClock;
  return installedClock();
}

// The animations of the shot before are gone, and the animation timers with them: a shot's
// animations start on the same tick whatever came before it.
void restClock() {
  if (installedClock() == nullptr) return;
  for (int step = 0; step < 2; ++step) {
    QCoreApplication::processEvents();
    installedClock()->step(50);
  }
  QCoreApplication::processEvents();
}

// Lets pending work (image loads, answers of the stand-in service, layouts) finish.
void settleEvents(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A type's name without the numbers the engine gives the types it makes, in the order it makes them.
QString typeName(const QObject* object) {
  static const QRegularExpression generated(QStringLiteral("_QML(TYPE)?_\\d+"));
  return QString::fromLatin1(object->metaObject()->className()).remove(generated);
}

// A text as it reads, the colours of styled text left out. A path is left as drawn: one that names
// the shot's home folder draws differently wherever the shots are written, which the check finds.
QString readable(QString text) {
  static const QRegularExpression colour(QStringLiteral("#[0-9a-fA-F]{6,8}\\b"));
  return text.replace(colour, QStringLiteral("#colour")).replace(u'\n', QStringLiteral("\\n"));
}

// One line an item: its type, its place and size in the window, and its text if it has one.
// Items outside the window are not drawn, and a list lays them out when it gets to it.
void listItems(QQuickItem* item, qreal opacity, const QString& prefix, QStringList& lines) {
  if (!item->isVisible()) return;
  opacity *= item->opacity();
  if (opacity < 0.01) return;
  const QRectF place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  const QRectF window(QPointF(0, 0), item->window()->size());
  if (!place.intersects(window) && !window.contains(place.topLeft())) {
    for (QQuickItem* child : item->childItems()) listItems(child, opacity, prefix, lines);
    return;
  }
  QString line = prefix + typeName(item) +
                 QStringLiteral(" %1,%2 %3x%4")
                     .arg(qRound(place.x()))
                     .arg(qRound(place.y()))
                     .arg(qRound(place.width()))
                     .arg(qRound(place.height()));
  if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) {
    const char* property = item->inherits("QQuickTextInput") ? "displayText" : "text";
    line += u' ' + readable(item->property(property).toString());
  }
  lines.append(line);
  for (QQuickItem* child : item->childItems()) listItems(child, opacity, prefix, lines);
}

// Every animation that runs without end starts again: one that began before the screen was laid
// out went from and to where things stood then.
void restartEndless(QQuickItem* item) {
  for (QObject* child : item->findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
    if (child->inherits("QQuickAbstractAnimation") && child->property("loops").toInt() < 0 &&
        child->property("running").toBool()) {
      QMetaObject::invokeMethod(child, "restart");
    }
  }
  for (QQuickItem* child : item->childItems()) restartEndless(child);
}

QString itemsOf(QQuickWindow& window, const QString& prefix) {
  QStringList lines;
  listItems(window.contentItem(), 1.0, prefix, lines);
  return lines.join(u'\n') + u'\n';
}

// The shadow a desktop draws under a dialog: a rounded rectangle's shape, blurred.
QImage shadowOf(QSize size, qreal radius, int blur, int strength) {
  const int margin = 3 * blur;
  QImage alpha(size + QSize(2 * margin, 2 * margin), QImage::Format_Alpha8);
  alpha.fill(0);
  {
    QPainter painter(&alpha);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, strength));
    painter.drawRoundedRect(QRectF(QPointF(margin, margin), QSizeF(size)), radius, radius);
  }
  // Three box blurs each way come close to a Gaussian one.
  const int width = alpha.width(), height = alpha.height();
  std::vector<int> line(std::max(width, height));
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) {
      uchar* row = alpha.scanLine(y);
      for (int x = 0; x < width; ++x) line[x] = row[x];
      int sum = 0;
      for (int x = -blur; x <= blur; ++x) sum += x >= 0 && x < width ? line[x] : 0;
      for (int x = 0; x < width; ++x) {
        row[x] = uchar(sum / (2 * blur + 1));
        const int enter = x + blur + 1, leave = x - blur;
        sum += (enter < width ? line[enter] : 0) - (leave >= 0 ? line[leave] : 0);
      }
    }
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) line[y] = alpha.scanLine(y)[x];
      int sum = 0;
      for (int y = -blur; y <= blur; ++y) sum += y >= 0 && y < height ? line[y] : 0;
      for (int y = 0; y < height; ++y) {
        alpha.scanLine(y)[x] = uchar(sum / (2 * blur + 1));
        const int enter = y + blur + 1, leave = y - blur;
        sum += (enter < height ? line[enter] : 0) - (leave >= 0 ? line[leave] : 0);
      }
    }
  }
  QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    const uchar* from = alpha.constScanLine(y);
    auto* to = reinterpret_cast<QRgb*>(shadow.scanLine(y));
    for (int x = 0; x < width; ++x) to[x] = qRgba(0, 0, 0, from[x]);
  }
  return shadow;
}

}  // namespace

void installShotClock() { clock(); }

Shot::Shot(const ShotRow& row, const QString& appearance, const QString& home) : row_(row), appearance_(appearance) {
  if (home.isEmpty()) {
    scratch_.emplace();
    // A walk that ends by closing the shown window reads the collection afterwards.
    scratch_->setAutoRemove(qEnvironmentVariableIsEmpty("TESSALO_SHOTS_KEEP"));
    home_ = scratch_->path();
  } else {
    home_ = home;
    qputenv("HOME", home_.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_ + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home_ + QStringLiteral("/.cache")).toUtf8());
  }
  // Pictures and the collection share one data folder, as in the application.
  qputenv("XDG_DATA_HOME", (home_ + QStringLiteral("/.local/share")).toUtf8());
  recorder_ = std::make_unique<FlightRecorder>(home_ + QStringLiteral("/.cache/Tessalo/diagnostics"), nullptr);
  keychain_ = std::make_unique<test::MemoryKeychain>(*recorder_);
}

QString Shot::open() {
  restClock();
  gaveUpWaiting();
  const QString folder = dataFolder();
  const auto fixture = fixtures::make(QString::fromUtf8(row_.fixture));
  if (!fixture) return QStringLiteral("unknown fixture \"%1\"").arg(QString::fromUtf8(row_.fixture));
  if (!row_.signedIn) {
    if (const QString failed = fixtures::write(*fixture, folder); !failed.isEmpty()) return failed;
  } else {
    startService(*fixture);
  }
  StoreServices services;
  services.keychain = keychain_.get();
  services.storage = Storage{folder, recorder_.get()};
  services.nowMs = [] { return fixtures::fixedNowMs; };
  services.network = &network_;
  services.deviceName = QStringLiteral("Shots");
  services.serverAddress = QStringLiteral(TESSALO_SITE_HOST);
  store_ = std::make_unique<Store>(services);
  if (row_.signedIn) test::await(store_->load());

  engine_ = std::make_unique<QQmlEngine>();
  engine_->addImportPath(QStringLiteral("qrc:/"));
  Theme::instance()->applyAppearance(appearance_);
  // Rings show only once a row's keys have been pressed, whatever the row before pressed.
  KeyboardUse::shared()->setActive(false);
  owner_ = std::make_unique<QObject>();
  ShotScene scene{*store_, *engine_, service_.get(), owner_.get(), {}};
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

namespace {

// Whether a picture of the window or of a sheet over it is still being read.
bool loadingPictures(QQuickItem* item) {
  if (!item->isVisible()) return false;
  // QQuickImageBase::Status: Null, Ready, Loading, Error.
  if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2) return true;
  const auto children = item->childItems();
  return std::any_of(children.begin(), children.end(), [](QQuickItem* child) { return loadingPictures(child); });
}

bool anyPictureLoading() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (quick != nullptr && quick->isVisible() && loadingPictures(quick->contentItem())) return true;
  }
  return false;
}

}  // namespace

// First the work that runs on the wall clock (files, the stand-in service, pictures read on
// their own threads) settles, then the animations run to their end on the shots' own clock:
// 1.2 s in steps of 50 ms, longer than any fade and the same on every run, endless ones from a
// fresh start. A busy machine reads a picture late, never not at all: the wait for pictures has
// no limit of its own but the tool's for the whole row.
void Shot::settle() {
  settleEvents(150);
  // A list builds the rows of its cache buffer in the background, and how many it has built
  // changes its estimate of its length, so its scroll bar: on a busy machine a shot drew a
  // shorter thumb than its second drawing. Those rows may show pictures of their own.
  const QQmlIncubationController* incubation = engine_->incubationController();
  const auto building = [incubation] { return incubation != nullptr && incubation->incubatingObjectCount() > 0; };
  while (building() || anyPictureLoading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  restartEndless(window_->contentItem());
  for (int step = 0; step < 24; ++step) {
    clock()->step(50);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  QCoreApplication::processEvents();
}

QString Shot::render(Picture* picture) {
  window_->show();
  settle();
  if (gaveUpWaiting()) return QStringLiteral("the row waited a minute for the state it shows, and it never came");
  QImage image = grabWhole();
  if (image.isNull()) return QStringLiteral("nothing was drawn");
  picture->items = itemsOf(*window_, {});
  drawSheets(image, picture->items);
  picture->image = image;
  return {};
}

// A view sized to its root follows the root a turn of the event loop late, and a layout that
// grows in the polish a grab does first grows the root only then: grabs until the window has the
// root's size, so that a sheet's last line is never cut on one run and shown on the next.
QImage Shot::grabWhole() {
  auto* view = qobject_cast<QQuickView*>(window_.get());
  QImage image;
  for (int attempt = 0; attempt < 10; ++attempt) {
    image = window_->grabWindow();
    QCoreApplication::processEvents();
    if (view == nullptr || view->rootObject() == nullptr) break;
    const QSize root(qCeil(view->rootObject()->width()), qCeil(view->rootObject()->height()));
    if (view->resizeMode() != QQuickView::SizeViewToRootObject || (root == view->size() && image.size() == root)) break;
    view->resize(root);
    QCoreApplication::processEvents();
  }
  return image;
}

Shot::~Shot() {
  window_.reset();
  component_.reset();
  owner_.reset();
  engine_.reset();
  store_.reset();
  service_.reset();
  recorder_->flush();
  // A request of the store's that the service's end breaks off resumes later, in the next shot,
  // and writes to the recorder its collection holds: that recorder and its keychain outlive the
  // next few shots.
  static std::deque<std::pair<std::unique_ptr<FlightRecorder>, std::unique_ptr<test::MemoryKeychain>>> kept;
  kept.emplace_back(std::move(recorder_), std::move(keychain_));
  if (kept.size() > 4) kept.pop_front();
}

void Shot::startService(const fixtures::Fixture& fixture) {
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
  keychain_->items.insert(QStringLiteral("current"), json::encode(credentials));
}

// A sheet is a window of its own over its screen: drawn where the sheet opens (across the middle,
// a third of the way down), with rounded corners, a soft shadow and a rim that keeps its edge
// apart from a page of the same colour, as a desktop draws a dialog.
void Shot::drawSheets(QImage& image, QString& items) const {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = Theme::instance()->dark();
  for (QWindow* other : QGuiApplication::topLevelWindows()) {
    auto* sheet = qobject_cast<QQuickWindow*>(other);
    if (sheet == nullptr || sheet == window_.get() || !sheet->isVisible()) continue;
    const QImage drawn = sheet->grabWindow();
    items += itemsOf(*sheet, QStringLiteral("sheet "));
    const QPoint at((image.width() - drawn.width()) / 2, std::max(0, (image.height() - drawn.height()) / 3));
    const QRectF frame(at, drawn.size());
    constexpr qreal radius = 10;
    const QImage shadow = shadowOf(drawn.size(), radius, 12, dark ? 170 : 90);
    const int margin = (shadow.width() - drawn.width()) / 2;
    painter.drawImage(at + QPoint(-margin, -margin + 10), shadow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(drawn));
    painter.setBrushOrigin(at);
    painter.drawRoundedRect(frame, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 40), 1));
    painter.drawRoundedRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5, radius + 0.5);
  }
}

}  // namespace tessalo::shots
