// Whether the keyboard is in use, which decides whether focus rings show, as desktops draw them: a
// key that moves or uses the focus turns it on (Tab, an arrow, Return, Space on a focused item), a
// mouse press in any window turns it off. The focus itself stays where it is either way, so the
// first key still acts where the focus rests. One for the application; it watches every window
// from its creation on. Main thread.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class KeyboardUse : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Written by hand only where a picture or a test shows the window as after keyboard use.
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

 public:
  static KeyboardUse* shared();
  static KeyboardUse* create(QQmlEngine*, QJSEngine*);

  bool active() const { return active_; }
  void setActive(bool active);

 signals:
  void activeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Not public: Qt 6.4 would make the QML singleton with a public constructor instead of `create`.
  explicit KeyboardUse(QObject* parent);
  bool active_ = false;
};

}  // namespace tessalo
