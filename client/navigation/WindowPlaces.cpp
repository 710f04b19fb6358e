/*
 * Remembers where each named window sits on each display, restores it, and writes the record as
 * JSON to path(). The record loads lazily on first use; a file that can't be read or parsed is set
 * aside and the record starts empty. place restores or centres a window, watch follows its moves
 * and resizes through remember, and a single-shot timer batches writes. Positions are stored for
 * the outer frame and sizes for the client area, with the platform's decorations converting
 * between the two. When positionsKnown is false, place and remember do nothing. A left
 * double-click in a watched window's top band recentres it.
 */
#include "WindowPlaces.h"

#include "foundation/SafeFile.h"
#include "kit/CppOwned.h"
#include "store/LocalCollection.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace tessalo {
namespace {

WindowPlaces::Display displayFor(const QScreen* screen) {
  // An unnamed screen is keyed by its full size: an unnamed 1920×1080 screen gives
  // "frame-1920x1080", and a named one gives "display-" plus its name.
  const QString key = screen->name().isEmpty()
                          ? QStringLiteral("frame-%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height())
                          : QStringLiteral("display-") + screen->name();
  // The available geometry leaves out panels and docks, so centring and the on-screen test use
  // only the usable area.
  return {key, screen->availableGeometry()};
}

std::optional<WindowPlaces::Places> decode(const QByteArray& bytes) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  // Any shape error rejects the whole file rather than keeping the good entries, and load then
  // sets the file aside.
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  WindowPlaces::Places places;
  const QJsonObject names = document.object();
  for (auto name = names.begin(); name != names.end(); ++name) {
    if (!name->isObject()) return std::nullopt;
    const QJsonObject displays = name->toObject();
    for (auto display = displays.begin(); display != displays.end(); ++display) {
      // toObject on a non-object gives an empty object; the isObject test below still rejects that
      // entry.
      const QJsonObject place = display->toObject();
      const auto number = [&place](const char* key) { return place.value(QLatin1String(key)); };
      if (!display->isObject() || !number("x").isDouble() || !number("y").isDouble() || !number("width").isDouble() ||
          !number("height").isDouble()) {
        return std::nullopt;
      }
      // The layout is {name: {display key: {x, y, width, height}}}, e.g. {"main": {"display-A":
      // {"x": 99, ...}}}.
      places[name.key()][display.key()] = {number("x").toDouble(), number("y").toDouble(),
                                           number("width").toDouble(), number("height").toDouble()};
    }
  }
  return places;
}

QByteArray encode(const WindowPlaces::Places& places) {
  QJsonObject names;  // QJsonObject keeps its members in sorted key order
  for (auto name = places.begin(); name != places.end(); ++name) {
    QJsonObject displays;
    for (auto display = name->begin(); display != name->end(); ++display) {
      displays.insert(display.key(), QJsonObject{{QStringLiteral("height"), display->height},
                                                 {QStringLiteral("width"), display->width},
                                                 {QStringLiteral("x"), display->x},
                                                 {QStringLiteral("y"), display->y}});
    }
    names.insert(name.key(), displays);
  }
  // With sorted keys, an unchanged record writes the same bytes each time.
  return QJsonDocument(names).toJson(QJsonDocument::Indented);
}

// An item that takes mouse buttons (a button, a field, a menu) keeps its double-clicks.
bool takesClicksAt(QQuickWindow* window, QPointF point) {
  // Descends from the content item, at each level taking the child under the point; the first one
  // that accepts the left button claims the double-click.
  QQuickItem* item = window->contentItem();
  while (item) {
    // childAt takes coordinates local to the item, so the scene point is mapped into each level's
    // frame.
    QQuickItem* child = item->childAt(item->mapFromScene(point).x(), item->mapFromScene(point).y());
    if (!child) break;
    if (child->acceptedMouseButtons() & Qt::LeftButton) return true;
    item = child;
  }
  return false;
}

}  // namespace

WindowPlaces::Platform WindowPlaces::Platform::standard() {
  Platform platform;
  platform.displays = [] {
    QList<Display> displays;
    for (const QScreen* screen : QGuiApplication::screens()) displays.append(displayFor(screen));
    return displays;
  };
  platform.displayOf = [](QWindow* window) -> std::optional<Display> {
    // A window not yet on a screen is measured against the primary screen; with no screen at all
    // there is no display.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return displayFor(screen);
  };
  platform.decorations = [](QWindow* window) { return window->frameMargins(); };
  // A Wayland client can't read or set global window positions, so placing and remembering stand
  // aside there.
  platform.positionsKnown = QGuiApplication::platformName() != QLatin1String("wayland");
  return platform;
}

WindowPlaces::WindowPlaces(Storage storage, Preferences& preferences, Platform platform, QObject* parent)
    : QObject(parent), storage_(std::move(storage)), preferences_(preferences), platform_(std::move(platform)) {
  // Each change restarts the timer, so a drag that emits many moves writes once, saveDelayMs after
  // the last.
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(saveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &WindowPlaces::save);
}

WindowPlaces& WindowPlaces::shared() {
  static WindowPlaces* places = new WindowPlaces(Storage::standard(), Preferences::shared(), Platform::standard());
  return *places;
}

WindowPlaces* WindowPlaces::create(QQmlEngine*, QJSEngine*) {
  return cppOwned(shared());
}

const WindowPlaces::Places& WindowPlaces::places() {
  load();
  return places_;
}

void WindowPlaces::load() {
  // loaded_ is set before reading, so a failing file is tried once, not on every call.
  if (loaded_) return;
  loaded_ = true;
  const QString file = path();
  // A missing file just means an empty record, and nothing is set aside.
  if (!QFile::exists(file)) return;
  std::optional<Places> read;
  // An exception from readWholeFile and malformed JSON both end in the set-aside branch.
  try {
    read = decode(readWholeFile(file));
  } catch (const std::exception&) {
  }
  if (read) {
    places_ = *read;
  } else {
    // The file goes to LocalCollection::setAside with the current time in milliseconds, and
    // places_ stays empty.
    LocalCollection::setAside(file, QStringLiteral("window-places"), storage_, QDateTime::currentMSecsSinceEpoch());
  }
}

bool WindowPlaces::remembers(const QString& name) const {
  // "main" follows its own preference; every other name shares one.
  return name == QLatin1String("main") ? preferences_.rememberMainWindowPlace()
                                       : preferences_.rememberOtherWindowPlaces();
}

QRect WindowPlaces::frame(QWindow* window) const {
  const QMargins decorations = platform_.decorations(window);
  // The frame is the client area grown by the decorations. With a 30-pixel title bar and 1-pixel
  // sides and bottom, a client at (100,130) sized 800×600 has the frame (99,100) sized 802×631.
  return QRect(window->position() - QPoint(decorations.left(), decorations.top()),
               window->size().grownBy(decorations));
}

void WindowPlaces::moveFrameTo(QWindow* window, QPoint topLeft) const {
  const QMargins decorations = platform_.decorations(window);
  // This is the inverse of frame: the client position is the frame corner shifted by the left and
  // top decorations.
  window->setPosition(topLeft + QPoint(decorations.left(), decorations.top()));
}

void WindowPlaces::centre(QWindow* window) const {
  const auto display = platform_.displayOf(window);
  if (!display) return;
  QRect centred = frame(window);
  // The frame, not the client area, is centred in the available area. An 802-wide frame on an
  // available 0..1919 span gets a left edge of 559.
  centred.moveCenter(display->available.center());
  // A frame larger than the display keeps its top-left corner on it.
  moveFrameTo(window, QPoint(std::max(centred.left(), display->available.left()),
                             std::max(centred.top(), display->available.top())));
}

bool WindowPlaces::place(QWindow* window, const QString& name) {
  load();
  // Leaves the window where the platform put it and reports false.
  if (!platform_.positionsKnown) return false;
  // Windows whose kind isn't remembered are centred every time.
  if (!remembers(name)) {
    centre(window);
    return false;
  }
  const auto display = platform_.displayOf(window);
  if (!display || !places_.value(name).contains(display->key)) {
    centre(window);
    return false;
  }
  const Place remembered = places_.value(name).value(display->key);
  // Only the main window takes back its size; other windows keep the size they were given and
  // reuse only the position.
  if (name == QLatin1String("main")) window->resize(qRound(remembered.width), qRound(remembered.height));
  // The target is the remembered frame corner with the frame's current size, so a resize just
  // above is already included.
  const QRect wanted(QPoint(qRound(remembered.x), qRound(remembered.y)), frame(window).size());
  for (const Display& candidate : platform_.displays()) {
    // A stored frame lying outside every display's available area, e.g. past the edge of every
    // current screen, is not restored and the window is centred instead.
    if (!candidate.available.intersects(wanted)) continue;
    moveFrameTo(window, wanted.topLeft());
    return true;
  }
  centre(window);
  return false;
}

void WindowPlaces::watch(QWindow* window, const QString& name) {
  // A window is watched only once. A second call, even under another name, keeps the first name
  // and adds no connections.
  for (const Watched& entry : std::as_const(watched_)) {
    if (entry.window == window) return;
  }
  watched_.append({window, name});
  const auto changed = [this, guarded = QPointer<QWindow>(window), name] {
    // Hidden and destroyed windows are ignored, so changes while a window is hidden never reach
    // the record.
    if (guarded && guarded->isVisible()) remember(guarded, name);
  };
  for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged}) {
    connect(window, signal, this, changed);
  }
  // The filter feeds eventFilter, which looks for double-clicks in the top band.
  window->installEventFilter(this);
}

void WindowPlaces::placeAndWatch(QWindow* window, const QString& name) {
  if (!window) return;
  place(window, name);
  watch(window, name);
}

void WindowPlaces::remember(QWindow* window, const QString& name) {
  if (!platform_.positionsKnown || !remembers(name)) return;
  const auto display = platform_.displayOf(window);
  if (!display) return;
  load();
  const QRect outer = frame(window);
  // The position comes from the frame and the size from the client area, matching place: x and y
  // go to moveFrameTo, width and height to resize.
  places_[name][display->key] = {double(outer.x()), double(outer.y()), double(window->width()),
                                 double(window->height())};
  // Nothing is written here; each change only restarts the save timer.
  scheduleSave();
}

void WindowPlaces::scheduleSave() { saveTimer_.start(); }

void WindowPlaces::save() {
  const QByteArray bytes = encode(places_);
  auto failure = makeFolder(storage_.folder);
  if (!failure) failure = writeWholeFile(path(), bytes);
  // A failure goes to recordError while places_ keeps the data, so the next scheduled save writes
  // it all again.
  if (failure) storage_.recordError(QStringLiteral("windows"), QStringLiteral("window places not saved: ") + *failure);
}

void WindowPlaces::forget(bool main) {
  load();
  if (main) {
    // forget(true) drops only "main", and forget(false) drops every other name. No window moves on
    // screen.
    places_.remove(QStringLiteral("main"));
  } else {
    // The keys are copied first, so removing entries doesn't disturb the walk.
    const QStringList names = places_.keys();
    for (const QString& name : names) {
      if (name != QLatin1String("main")) places_.remove(name);
    }
  }
  scheduleSave();
}

void WindowPlaces::recenterAll() {
  load();
  // Clears every name on every display, then centres each visible watched window.
  places_.clear();
  scheduleSave();
  for (const Watched& entry : std::as_const(watched_)) {
    if (entry.window && entry.window->isVisible()) centre(entry.window);
  }
}

std::optional<QString> WindowPlaces::nameOf(QWindow* window) const {
  for (const Watched& entry : watched_) {
    if (entry.window == window) return entry.name;
  }
  return std::nullopt;
}

void WindowPlaces::recenter(QWindow* window) {
  if (const auto name = nameOf(window)) {
    load();
    // Drops the window's record for all displays, not just the one it is on.
    places_.remove(*name);
    scheduleSave();
  }
  centre(window);
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
  // Only double-clicks are examined; every other event passes through.
  if (event->type() != QEvent::MouseButtonDblClick) return false;
  auto* window = qobject_cast<QWindow*>(watched);
  const auto* click = static_cast<QMouseEvent*>(event);
  if (!window || click->button() != Qt::LeftButton || !nameOf(window)) return false;
  const QPointF point = click->position();
  // Only clicks in the strip from the client area's top edge down to topBand count; lower clicks
  // pass on.
  if (point.y() < 0 || point.y() >= topBand) return false;
  // A double-click on a button or field in the band keeps its usual meaning and is not used here.
  if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && takesClicksAt(quick, point)) return false;
  recenter(window);
  // Returning true consumes the double-click, so the window never sees it.
  return true;
}

}  // namespace tessalo
