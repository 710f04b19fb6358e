#include "handles.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "serve.h"

namespace tessalo::ffi {
namespace {

struct Entry {
  ObjectKind kind;
  std::uint64_t references;
  std::shared_ptr<void> object;
};

// One table for the process. The lock is held only to look up or count, never during a call.
struct Table {
  std::mutex mutex;
  std::unordered_map<std::uint64_t, Entry> entries;
  std::uint64_t next = 1;
};

Table& table() {
  static Table* instance = new Table;  // outlives every static destructor that might free a handle
  return *instance;
}

const char* kind_name(ObjectKind kind) { return kind == ObjectKind::engine ? "Engine" : "AnkiPackage"; }

Entry& live_entry(Table& t, std::uint64_t handle, ObjectKind kind) {
  auto found = t.entries.find(handle);
  if (found == t.entries.end() || found->second.kind != kind) {
    throw Panic("handle " + std::to_string(handle) + " is not a live " + kind_name(kind));
  }
  return found->second;
}

}  // namespace

std::uint64_t adopt(ObjectKind kind, std::shared_ptr<void> object) {
  Table& t = table();
  std::lock_guard hold(t.mutex);
  std::uint64_t handle = t.next++;
  t.entries.emplace(handle, Entry{kind, 1, std::move(object)});
  return handle;
}

void clone_reference(std::uint64_t handle, ObjectKind kind) {
  Table& t = table();
  std::lock_guard hold(t.mutex);
  ++live_entry(t, handle, kind).references;
}

void release_reference(std::uint64_t handle, ObjectKind kind) {
  Table& t = table();
  std::shared_ptr<void> last;  // destroyed after the lock is released
  std::lock_guard hold(t.mutex);
  Entry& entry = live_entry(t, handle, kind);
  if (--entry.references == 0) {
    last = std::move(entry.object);
    t.entries.erase(handle);
  }
}

std::uint64_t clone_entry(std::uint64_t handle, ObjectKind kind, CallStatus* status) noexcept {
  return serve<std::uint64_t>(status, [&] {
    clone_reference(handle, kind);
    return handle;
  });
}

void free_entry(std::uint64_t handle, ObjectKind kind, CallStatus* status) noexcept {
  serve<void>(status, [&] { release_reference(handle, kind); });
}

TakenReference::TakenReference(std::uint64_t handle, ObjectKind kind) : handle_(handle), kind_(kind) {
  Table& t = table();
  std::lock_guard hold(t.mutex);
  object_ = live_entry(t, handle, kind).object;
}

TakenReference::~TakenReference() {
  try {
    release_reference(handle_, kind_);
  } catch (...) {
    // The caller released more references than it held; the object is already gone.
  }
}

}  // namespace tessalo::ffi
