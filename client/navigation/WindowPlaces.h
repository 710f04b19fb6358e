// Where the user left each kind of window, per display: the main window's frame position and
// content size, other windows' positions. Kept in "window-places.json" in the data folder, written
// whole 0.6 s after the last move or resize; a file that cannot be read is set aside. A
// double-click near a watched window's top edge, on nothing that takes mouse buttons, puts the
// window back in the middle of its display. Where the window system neither tells nor takes
// window positions (Wayland) windows keep the compositor's place and nothing is recorded. Main
// thread only.
#pragma once

#include "foundation/Preferences.h"
#include "foundation/Storage.h"

#include <QList>
#include <QMap>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class WindowPlaces : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // A window's frame position (top-left origin, the desktop's coordinates) and content size.
  struct Place {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Place&) const = default;
  };
  struct Display {
    QString key;      // "display-<screen name>", else "frame-<W>x<H>"
    QRect available;  // the part windows may use
  };
  // What the window system tells; tests give fake displays and decorations.
  struct Platform {
    std::function<QList<Display>()> displays;                      // in the system's order
    std::function<std::optional<Display>(QWindow*)> displayOf;     // the window's, else the primary
    std::function<QMargins(QWindow*)> decorations;                 // the frame around the content
    bool positionsKnown = true;                                    // false on Wayland

    static Platform standard();
  };
  using Places = QMap<QString, QMap<QString, Place>>;

  static constexpr const char* fileName = "window-places.json";
  static constexpr int saveDelayMs = 600;
  static constexpr int topBand = 40;

  WindowPlaces(Storage storage, Preferences& preferences, Platform platform, QObject* parent = nullptr);
  static WindowPlaces& shared();
  static WindowPlaces* create(QQmlEngine*, QJSEngine*);

  // Puts the window at its remembered place on its display; false when it centred it instead.
  bool place(QWindow* window, const QString& name);
  // From now on remembers the window's place whenever it moves or is resized.
  void watch(QWindow* window, const QString& name);
  // Both, for a window as it first comes on screen.
  Q_INVOKABLE void placeAndWatch(QWindow* window, const QString& name);
  // Forgets the main window's places (true) or every other window's (false).
  Q_INVOKABLE void forget(bool main);
  // Forgets every place and centres every visible watched window.
  Q_INVOKABLE void recenterAll();
  // Forgets the places of the window's name and centres it.
  void recenter(QWindow* window);

  const Places& places();
  // The frame's top-left corner and the frame's size, from the window and its decorations.
  QRect frame(QWindow* window) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Watched {
    QPointer<QWindow> window;
    QString name;
  };

  void load();
  bool remembers(const QString& name) const;
  void remember(QWindow* window, const QString& name);
  void centre(QWindow* window) const;
  void moveFrameTo(QWindow* window, QPoint topLeft) const;
  void scheduleSave();
  void save();
  std::optional<QString> nameOf(QWindow* window) const;
  QString path() const { return storage_.path(QLatin1String(fileName)); }

  Storage storage_;
  Preferences& preferences_;
  Platform platform_;
  Places places_;
  bool loaded_ = false;
  QList<Watched> watched_;
  QTimer saveTimer_;
};

}  // namespace tessalo
