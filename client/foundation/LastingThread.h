// A named thread with its own event loop that stays until the process ends, for a service whose
// library ties itself to the thread that first used it, or whose calls may never return: nothing
// ever waits for the thread to finish. Objects are moved onto it and reached by queued calls.
#pragma once

#include <QString>

class QObject;
class QThread;

namespace tessalo {

class LastingThread {
 public:
  explicit LastingThread(const QString& name);
  LastingThread(const LastingThread&) = delete;
  LastingThread& operator=(const LastingThread&) = delete;
  // Left running, not joined: a call stuck in a service must not hold up quitting.
  ~LastingThread() = default;

  // Moves the object, which has no parent, onto the thread; it lives there from now on.
  void adopt(QObject* object) const;

 private:
  QThread* thread_;
};

}  // namespace tessalo
