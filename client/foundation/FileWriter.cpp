#include "FileWriter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <set>

#include <utility>

namespace tessalo {
namespace {

// The writers of the application's thread, which is the only one that makes them.
std::set<FileWriter*>& writers() {
  static std::set<FileWriter*> all;
  return all;
}

bool onOwnersThread() {
  return QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

void FileWriter::flushAll() {
  if (!onOwnersThread()) return;
  // A flush can finish another writer's owner, so each is looked up afresh.
  const std::set<FileWriter*> all = writers();
  for (FileWriter* writer : all) {
    if (writers().count(writer) != 0) writer->flush();
  }
}

FileWriter::FileWriter(QObject* parent) : QObject(parent), thread_([this] { run(); }) {
  if (onOwnersThread()) writers().insert(this);
}

FileWriter::~FileWriter() {
  writers().erase(this);
  flush();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void FileWriter::submit(const QString& key, Snapshot snapshot, Done done) {
  waiting_[key] = Waiting{std::move(snapshot), std::move(done)};
  if (!running_) startNext();
}

void FileWriter::startNext() {
  if (running_ || waiting_.empty()) return;
  auto first = waiting_.begin();
  Waiting next = std::move(first->second);
  waiting_.erase(first);
  Write write;
  try {
    write = next.snapshot();
  } catch (...) {
    // Nothing could be copied, so nothing runs: the failure goes straight back.
    next.done(std::current_exception());
    startNext();
    return;
  }
  running_ = true;
  runningDone_ = std::move(next.done);
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(write);
  }
  wake_.notify_all();
}

void FileWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || job_.has_value(); });
    if (!job_) return;
    Write write = std::move(*job_);
    job_.reset();
    lock.unlock();
    std::exception_ptr failure;
    try {
      write();
    } catch (...) {
      failure = std::current_exception();
    }
    // The snapshot is let go here, so the owner's next change need not copy the data again.
    write = nullptr;
    lock.lock();
    failure_ = failure;
    finished_ = true;
    wake_.notify_all();
    QMetaObject::invokeMethod(this, &FileWriter::deliver, Qt::QueuedConnection);
  }
}

void FileWriter::deliver() {
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    if (!finished_) return;  // already delivered by a flush
    finished_ = false;
    failure = std::exchange(failure_, nullptr);
  }
  running_ = false;
  ++writes_;
  Done done = std::exchange(runningDone_, nullptr);
  if (done) done(failure);
  startNext();
}

void FileWriter::flush() {
  while (!idle()) {
    if (!running_) {
      startNext();
      continue;
    }
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return finished_; });
    }
    deliver();
  }
}

}  // namespace tessalo
