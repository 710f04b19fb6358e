// Where the addresses that settings controls open go. Handlers stack: the page installs one while
// it shows, its help sheet one above it; the topmost that takes an address ends the walk. With
// none taking it, a settings link shows that pane and a web or mail address goes to the desktop.
// Main thread only.
#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class SettingsLinks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // True when the handler took the address.
  using Handler = std::function<bool(const QUrl&)>;

  static SettingsLinks& shared();
  static SettingsLinks* create(QQmlEngine*, QJSEngine*);

  // Installs a handler above the others; the id removes it.
  int install(Handler handler);
  void remove(int id);

  Q_INVOKABLE void open(const QUrl& url);
  // What happens to an address no handler takes; tests replace it.
  std::function<void(const QUrl&)> fallback;
  // The kit's opener: a settings link shows its pane; http, https and mailto go to the desktop;
  // anything else is dropped.
  static void openOutside(const QUrl& url);

 private:
  SettingsLinks();

  struct Installed {
    int id;
    Handler handler;
  };
  QList<Installed> handlers_;
  int nextID_ = 1;
};

// A handler from QML: while `active`, `handle(url)` sees addresses first; it returns false to
// pass one on.
class SettingsLinkHandler : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(QJSValue handle READ handle WRITE setHandle NOTIFY handleChanged)

 public:
  using QObject::QObject;
  ~SettingsLinkHandler() override;

  bool active() const { return active_; }
  void setActive(bool active);
  QJSValue handle() const { return handle_; }
  void setHandle(const QJSValue& handle);

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void activeChanged();
  void handleChanged();

 private:
  void refresh();

  bool active_ = true;
  bool complete_ = false;
  int id_ = 0;
  QJSValue handle_;
};

}  // namespace tessalo
