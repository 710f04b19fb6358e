/*
 * Starts a named QThread at construction, never stopped or deleted, and moves objects onto it.
 */
#include "LastingThread.h"

#include <QObject>
#include <QThread>

namespace tessalo {

LastingThread::LastingThread(const QString& name) : thread_(new QThread) {
  thread_->setObjectName(name);
  thread_->start();
}

void LastingThread::adopt(QObject* object) const { object->moveToThread(thread_); }

}  // namespace tessalo
