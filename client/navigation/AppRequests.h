// Requests that menu commands pass to screens that may not exist yet: "exportEverything" (the
// About pane's export row) and "reviewLog" (the deck list). A request posted waits until a
// receiver takes it, so a screen that appears after the post still gets it; taking it is once.
// Main thread only.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class AppRequests : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool exportEverything READ exportEverything NOTIFY changed)
  Q_PROPERTY(bool reviewLog READ reviewLog NOTIFY changed)

 public:
  static constexpr const char* exportEverythingName = "exportEverything";
  static constexpr const char* reviewLogName = "reviewLog";
  // The screen that receives a request is opened first; the request follows this much later.
  static constexpr int postDelayMs = 300;

  static AppRequests& shared();
  static AppRequests* create(QQmlEngine*, QJSEngine*);

  bool exportEverything() const { return waiting_.contains(QLatin1String(exportEverythingName)); }
  bool reviewLog() const { return waiting_.contains(QLatin1String(reviewLogName)); }

  // Holds the request after the delay.
  void post(const QString& name);
  // True once for each post: the request is then no longer waiting.
  Q_INVOKABLE bool take(const QString& name);

 signals:
  void changed();

 private:
  // Not `using QObject::QObject`: an inherited constructor keeps QObject's public access, and Qt
  // 6.4 then makes the QML singleton with it instead of `create`, a second instance that never
  // hears the menu's requests.
  AppRequests() = default;

  QSet<QString> waiting_;
};

}  // namespace tessalo
