// The objects behind u64 handles. Each handle stands for counted references to one object; the
// object lives while it has references or a call on it is running. Unknown handles and handles of
// the other kind are refused with a panic, never followed. Thread-safe.
#pragma once

#include <cstdint>
#include <memory>

#include "tessalo_engine.h"

namespace tessalo::ffi {

enum class ObjectKind { engine, anki_package };

// A new handle with one reference to `object`.
std::uint64_t adopt(ObjectKind kind, std::shared_ptr<void> object);
void clone_reference(std::uint64_t handle, ObjectKind kind);
void release_reference(std::uint64_t handle, ObjectKind kind);

// The clone and free entry points of either kind of object.
std::uint64_t clone_entry(std::uint64_t handle, ObjectKind kind, CallStatus* status) noexcept;
void free_entry(std::uint64_t handle, ObjectKind kind, CallStatus* status) noexcept;

// The reference a method call's handle carries, taken over for the call and released when the
// call ends, whatever its outcome.
class TakenReference {
 public:
  TakenReference(std::uint64_t handle, ObjectKind kind);
  ~TakenReference();
  TakenReference(const TakenReference&) = delete;
  TakenReference& operator=(const TakenReference&) = delete;

  template <class T>
  T& as() const {
    return *static_cast<T*>(object_.get());
  }

 private:
  std::uint64_t handle_;
  ObjectKind kind_;
  std::shared_ptr<void> object_;
};

}  // namespace tessalo::ffi
