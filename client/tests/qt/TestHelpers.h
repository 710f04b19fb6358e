// Small helpers more than one of the screens' Qt tests uses.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace tessalo::test {

// Runs the event loop until the condition holds or the time is up; the test then checks it.
inline void waitFor(const std::function<bool()>& condition, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline QStringList texts(std::initializer_list<const char*> words) {
  QStringList list;
  for (const char* word : words) list << QString::fromUtf8(word);
  return list;
}

}  // namespace tessalo::test
