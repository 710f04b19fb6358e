// Whole-file writes off the main thread: one writer thread per owner writes the newest state of
// each file in turn. A change hands over a function that takes the snapshot; it is called on the
// owner's thread only when the writer is free, so changes arriving while a write runs cost
// nothing and only the newest of them is written next. Outcomes come back on the owner's thread.
// Used from one thread (the one that made it), apart from the writes themselves.
#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace tessalo {

class FileWriter : public QObject {
  Q_OBJECT

 public:
  // Runs on the writer thread; throws to report a failed write.
  using Write = std::function<void()>;
  // Runs on the owner's thread when the writer takes the file: the state to write is copied then.
  using Snapshot = std::function<Write()>;
  // Runs on the owner's thread with the write's failure, null when it succeeded.
  using Done = std::function<void(std::exception_ptr failure)>;

  explicit FileWriter(QObject* parent = nullptr);
  // Finishes what is waiting first.
  ~FileWriter() override;

  // The newest state of the file named `key`; replaces any that waits for the same file.
  void submit(const QString& key, Snapshot snapshot, Done done);
  // Returns once every waiting write has been written and its outcome delivered.
  void flush();
  bool idle() const { return !running_ && waiting_.empty(); }
  // Flushes every writer of this thread: a reader of one of the files in this process then sees
  // the newest state handed over. Does nothing on another thread.
  static void flushAll();
  // Writes finished since the writer was made, for tests and benchmarks.
  int writes() const { return writes_; }

 private:
  struct Waiting {
    Snapshot snapshot;
    Done done;
  };
  void startNext();
  void deliver();
  void run();

  // Owner's thread.
  std::map<QString, Waiting> waiting_;
  bool running_ = false;
  Done runningDone_;
  int writes_ = 0;

  // Shared with the writer thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Write> job_;
  bool finished_ = false;
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tessalo
