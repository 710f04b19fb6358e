// One open collection: the collection file of a signed-out computer, or a signed-in device's
// collection with its copy on disk. It holds the collection's data, the engine built from it,
// where it persists, its sync state and the values derived from it. The store replaces it whole
// when another collection opens (opening, loading, signing in or out, reloading) and retires the
// old one; an operation that waits holds the object it started with, and `bound` stops it with
// `Superseded` when that object was retired meanwhile, so nothing it brings back can reach
// another collection. Main thread.
#pragma once

#include "foundation/Storage.h"
#include "LocalCollection.h"
#include "PairedCache.h"
#include "SignedInSync.h"

#include <tessalo/engine.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>

namespace tessalo {

// Thrown out of an operation whose collection was replaced while it waited. Not a std::exception,
// so no failure handler takes it for a failure.
struct Superseded {};

struct StudyCache;

class OpenCollection {
 public:
  enum class Kind { local, paired };
  // What a change touched, so derived values are worked out again only where needed.
  enum class Change {
    answered,  // answers given here were appended to the log
    cards,     // decks or cards changed
    schedule,  // the log changed otherwise, or the settings the queues use
  };

  OpenCollection(Kind kind, Storage storage);
  ~OpenCollection();

  // Builds the engine of a configuration; throws EngineError.
  static std::unique_ptr<Engine> engineFor(const Server::Config& config);
  // A signed-out collection with its engine fed; throws EngineError and then changes nothing.
  static std::shared_ptr<OpenCollection> ofLocal(LocalCollection collection, Storage storage);
  // A signed-in copy with its engine fed (seeds, known answers, then pending ones); throws
  // EngineError.
  static std::shared_ptr<OpenCollection> ofPaired(const PairedCache& cache, const QString& deviceID, Storage storage);

  const Kind kind;
  const Storage storage;
  std::unique_ptr<Engine> engine;  // none: nothing is open yet
  LocalCollection local;           // the signed-out collection
  std::optional<PairedCache> cache;  // the signed-in copy, once one is open
  QString deviceID;                // signed in: the device whose copy this is
  SignedInSync sync;               // signed in: answers waiting, cursor, last sync
  bool cacheSavesBlocked = false;  // an unreadable copy lies in place and could not be moved
  // What the last save of this collection's file kept for the next; the writer thread's alone.
  const std::shared_ptr<SavedText> savedText = std::make_shared<SavedText>();

  // What the file held after its last write that succeeded, so that quitting can tell what only
  // memory holds.
  struct Written {
    qsizetype answers = 0;    // local: answers in the log written
    quint64 changes = 0;      // local: changes handed over up to that write, answers included
    Server::Reviews pending;  // signed in: the waiting answers the copy holds
  };
  Written written;
  quint64 changes = 0;               // local: every change handed to the writer
  std::optional<QString> unwritten;  // why the newest write failed or was refused; none once one succeeds

  bool isLocal() const { return kind == Kind::local; }
  bool isPaired() const { return kind == Kind::paired; }
  // The configuration the engine was built from.
  const Server::Config* config() const;
  // The answers recorded here, in order: the log of a local collection, or those waiting.
  const Server::Reviews& recordedHere() const { return isLocal() ? local.reviews : sync.pending; }

  // Every change increments the revision; derived values remember the revisions they were made at.
  void changed(Change change);
  quint64 revision() const { return revision_; }
  quint64 cardsRevision() const { return cardsRevision_; }
  quint64 scheduleRevision() const { return scheduleRevision_; }
  StudyCache& study() const;

  void retire() { retired_ = true; }
  bool retired() const { return retired_; }
  // Throws Superseded once retired.
  void checkCurrent() const;
  void record(const QString& kind, const QString& detail, bool error = false) const;

 private:
  quint64 revision_ = 0;
  quint64 cardsRevision_ = 0;
  quint64 scheduleRevision_ = 0;
  bool retired_ = false;
  mutable std::unique_ptr<StudyCache> study_;
};

// Awaits the task for the collection and throws Superseded when, on resuming, the collection is
// no longer the open one. The collection is held, so the check is safe even when the store is gone.
template <class T>
QCoro::Task<T> bound(std::shared_ptr<const OpenCollection> collection, QCoro::Task<T> task) {
  if constexpr (std::is_void_v<T>) {
    try {
      co_await task;
    } catch (...) {
      // A failure that arrives after the collection closed is no longer this collection's.
      collection->checkCurrent();
      throw;
    }
    collection->checkCurrent();
  } else {
    std::optional<T> value;
    try {
      value.emplace(co_await task);
    } catch (...) {
      collection->checkCurrent();
      throw;
    }
    collection->checkCurrent();
    co_return std::move(*value);
  }
}

// Review records between the engine and the service's form.
Server::Review fromEngine(const Review& review);
// Merges the answers into the engine; answers the number it had not seen.
std::uint32_t mergeInto(const Engine& engine, const Server::Reviews& reviews);

}  // namespace tessalo
