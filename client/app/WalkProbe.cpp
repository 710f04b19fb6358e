/*
 * Each refresh builds a JSON picture of every top-level QQuickWindow and writes it atomically
 * through QSaveFile. The write is skipped when the text matches what was last written. The picture
 * comes from two walks over each window's item tree: one collects every item named "walk." with
 * its screen rectangle and state, the other collects the focus rings that no clipping ancestor
 * cuts. Rectangles are in global coordinates, rounded to whole numbers.
 */
#include "WalkProbe.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStringList>

namespace tessalo {
namespace {

QJsonObject rectangle(const QRectF& rect) {
  return {{QStringLiteral("x"), qRound(rect.x())},
          {QStringLiteral("y"), qRound(rect.y())},
          {QStringLiteral("width"), qRound(rect.width())},
          {QStringLiteral("height"), qRound(rect.height())}};
}

// A focus ring: the kit's, or a control's own drawn the same way.
bool isRing(const QQuickItem* item) {
  // The prefix matches the class names the QML engine generates for a type called FocusRing.
  return QLatin1String(item->metaObject()->className()).startsWith(QLatin1String("FocusRing_QMLTYPE")) ||
         item->objectName() == QLatin1String("focusRing");
}

// The rings drawn whole: a ring cut by a clipping item around it does not show where it should.
void collectRings(QQuickItem* item, QRectF clip, QJsonArray& rings) {
  if (!item->isVisible()) return;
  const QRectF place(item->mapToGlobal(QPointF(0, 0)), item->size());
  if (isRing(item)) {
    // Example: a 20x20 ring at (5,5) under a clipping parent spanning (0,0) to (10,10) is left
    // out, since only rings fully inside the clip count; a ring's children are not walked.
    if (clip.contains(place)) rings.append(rectangle(place));
    return;
  }
  // Only clipping items narrow the area, and the narrowed rectangle passes down to descendants
  // alone, because clip is a copy and siblings never see it.
  if (item->clip()) clip = clip.intersected(place);
  for (QQuickItem* child : item->childItems()) collectRings(child, clip, rings);
}

// Where the focus is, as the names from the nearest "walk." item around the focused item down to
// it: "walk.tile.Capitals", "walk.appearance/segment0", "walk.settings/paneArea/rememberMain/switch".
QString focusName(QQuickItem* item) {
  QStringList names;
  // Unnamed items are skipped. A null item gives an empty name, and with no "walk." ancestor the
  // chain runs up to the root.
  for (; item; item = item->parentItem()) {
    if (item->objectName().isEmpty()) continue;
    names.prepend(item->objectName());
    if (item->objectName().startsWith(QLatin1String("walk."))) break;
  }
  return names.join(u'/');
}

void collectItems(QQuickItem* item, QJsonArray& items) {
  // Items are listed depth-first. The children of an invisible item are walked as well, and the
  // invisible item itself is listed with visible false.
  if (item->objectName().startsWith(QLatin1String("walk."))) {
    const QPointF topLeft = item->mapToGlobal(QPointF(0, 0));
    QJsonObject entry = rectangle(QRectF(topLeft, item->size()));
    entry.insert(QStringLiteral("name"), item->objectName());
    entry.insert(QStringLiteral("visible"), item->isVisible());
    entry.insert(QStringLiteral("enabled"), item->isEnabled());
    entry.insert(QStringLiteral("focus"), item->hasActiveFocus());
    // Only properties the item actually has are added, since a missing one gives an invalid
    // QVariant.
    for (const char* property : {"checked", "text", "down"}) {
      const QVariant value = item->property(property);
      if (value.isValid()) entry.insert(QLatin1String(property), QJsonValue::fromVariant(value));
    }
    items.append(entry);
  }
  for (QQuickItem* child : item->childItems()) collectItems(child, items);
}

QString wordOf(QQuickWindow* window) {
  if (!window->objectName().isEmpty()) return window->objectName();
  const auto children = window->contentItem()->childItems();
  return children.isEmpty() ? QString() : children.first()->objectName();
}

}  // namespace

void installWalkProbe() {
  // With the variable unset or empty no probe exists; when it is set, the application object owns
  // the probe.
  const QString path = qEnvironmentVariable("TESSALO_WALK_REPORT");
  if (path.isEmpty()) return;
  new WalkProbe(path, qApp);
}

WalkProbe::WalkProbe(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {
  connect(&timer_, &QTimer::timeout, this, &WalkProbe::refresh);
  timer_.start(100);
  // The first report is written at once, then checked every 100 ms.
  refresh();
}

QByteArray WalkProbe::report() {
  QJsonArray windows;
  for (QWindow* top : QGuiApplication::topLevelWindows()) {
    auto* window = qobject_cast<QQuickWindow*>(top);
    if (window == nullptr) continue;
    QJsonArray items;
    collectItems(window->contentItem(), items);
    QJsonObject entry = rectangle(window->geometry());
    entry.insert(QStringLiteral("title"), window->title());
    entry.insert(QStringLiteral("word"), wordOf(window));
    entry.insert(QStringLiteral("visible"), window->isVisible());
    entry.insert(QStringLiteral("active"), window->isActive());
    QQuickItem* focused = window->activeFocusItem();
    entry.insert(QStringLiteral("focus"), focused ? focused->objectName() : QString());
    entry.insert(QStringLiteral("focusName"), focusName(focused));
    if (focused) entry.insert(QStringLiteral("focusRect"), rectangle(QRectF(focused->mapToGlobal(QPointF(0, 0)), focused->size())));
    QJsonArray rings;
    collectRings(window->contentItem(), QRectF(window->geometry()), rings);
    entry.insert(QStringLiteral("rings"), rings);
    entry.insert(QStringLiteral("items"), items);
    windows.append(entry);
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("windows"), windows}}).toJson(QJsonDocument::Indented);
}

void WalkProbe::refresh() {
  const QByteArray now = report();
  if (now == written_) return;
  QSaveFile file(path_);
  // written_ changes only after a full write and commit, so a failed write is tried again on the
  // next tick.
  if (file.open(QIODevice::WriteOnly) && file.write(now) == now.size() && file.commit()) written_ = now;
}

}  // namespace tessalo
