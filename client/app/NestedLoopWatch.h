// Finds an event loop run on the main thread where none may run: before the application's own
// loop, or while an event is being handled (a local QEventLoop, or processEvents called from a
// handler). A wait of that kind on something outside (a keyring behind an unlock prompt, a
// server) once kept the first window away for minutes while the process looked hung, so start-up
// watches for one and reports each it finds.
//
// Events being handled are seen only through `WatchedApplication`; with any other application
// object the watch still finds loops run before the application's own and nested QEventLoops.
#pragma once

#include <QGuiApplication>
#include <QObject>
#include <QString>

namespace tessalo {

class NestedLoopWatch : public QObject {
  Q_OBJECT

 public:
  // Watches the main thread's event dispatcher from now on; the application object must exist.
  explicit NestedLoopWatch(QObject* parent = nullptr);
  ~NestedLoopWatch() override;

  // The application's own loop begins next: from here on only loops inside another count.
  void mainLoopStarting();
  // Stops watching; what was found stays readable.
  void stop();
  bool watching() const { return watching_; }

  int found() const { return found_; }
  // Where the first one ran, as a line for the diagnostic record; empty when none did.
  const QString& first() const { return first_; }

 signals:
  // One event loop where none may run; `where` says what it ran in.
  void nested(const QString& where);

 private:
  void check();

  bool watching_ = true;
  bool mainLoop_ = false;
  // The dispatcher's last pass was already reported as part of one loop.
  bool inside_ = false;
  int found_ = 0;
  QString first_;
};

// The application object that tells the watch which event is being handled. Delivery itself is
// QGuiApplication's.
class WatchedApplication : public QGuiApplication {
 public:
  WatchedApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;

  // The events being handled on the main thread, outermost first counted; 0 outside any.
  static int handling();
  // What the innermost of them is, in words; empty outside any.
  static QString handled();
};

}  // namespace tessalo
