#include "NestedLoopWatch.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QMetaEnum>
#include <QThread>

namespace tessalo {
namespace {

// Only the main thread's are read; other threads keep their own.
thread_local int depth = 0;
thread_local const char* innermostClass = nullptr;
thread_local QEvent::Type innermostType = QEvent::None;

}  // namespace

bool WatchedApplication::notify(QObject* receiver, QEvent* event) {
  // The receiver may be gone when its handler returns: its class name is taken now.
  struct Handling {
    const char* outerClass = innermostClass;
    QEvent::Type outerType = innermostType;
    Handling(const QObject* receiver, const QEvent* event) {
      ++depth;
      innermostClass = receiver != nullptr ? receiver->metaObject()->className() : nullptr;
      innermostType = event != nullptr ? event->type() : QEvent::None;
    }
    ~Handling() {
      --depth;
      innermostClass = outerClass;
      innermostType = outerType;
    }
  } handling(receiver, event);
  return QGuiApplication::notify(receiver, event);
}

int WatchedApplication::handling() { return depth; }

QString WatchedApplication::handled() {
  if (depth == 0) return {};
  const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(innermostType);
  return QStringLiteral("a %1 event for %2")
      .arg(type != nullptr ? QString::fromLatin1(type) : QString::number(innermostType),
           innermostClass != nullptr ? QString::fromLatin1(innermostClass) : QStringLiteral("nothing"));
}

NestedLoopWatch::NestedLoopWatch(QObject* parent) : QObject(parent) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  // Every pass of a loop over the dispatcher, outer or nested, announces itself with one of these.
  connect(dispatcher, &QAbstractEventDispatcher::awake, this, &NestedLoopWatch::check);
  connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &NestedLoopWatch::check);
}

NestedLoopWatch::~NestedLoopWatch() = default;

void NestedLoopWatch::mainLoopStarting() {
  mainLoop_ = true;
  inside_ = false;
}

void NestedLoopWatch::stop() { watching_ = false; }

void NestedLoopWatch::check() {
  if (!watching_ || QThread::currentThread() != thread()) return;
  QString where;
  if (!mainLoop_) {
    where = QStringLiteral("before the application's own loop");
  } else if (WatchedApplication::handling() > 0) {
    where = QStringLiteral("while handling ") + WatchedApplication::handled();
  } else if (QThread::currentThread()->loopLevel() > 1) {
    where = QStringLiteral("inside another event loop");
  }
  if (where.isEmpty()) {
    inside_ = false;
    return;
  }
  // One loop passes the dispatcher many times; it is reported once, until the outer loop is back.
  if (inside_) return;
  inside_ = true;
  ++found_;
  if (first_.isEmpty()) first_ = where;
  emit nested(where);
}

}  // namespace tessalo
