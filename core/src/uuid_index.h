// UuidIndex: numbers ids 0, 1, 2, ... in the order they are first added, and finds an id's
// number with one probe of a flat table, so that per-id data can live in plain vectors rather
// than in a node per id. Not synchronised.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "uuid.h"

namespace tessalo::core {

class UuidIndex {
 public:
  static constexpr std::uint32_t none = UINT32_MAX;

  std::size_t size() const { return ids_.size(); }
  // Every id, by number.
  std::span<const Uuid> ids() const { return ids_; }

  std::uint32_t find(const Uuid& id) const {
    if (slots_.empty()) return none;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = spread(id) & mask;; at = (at + 1) & mask) {
      const std::uint32_t slot = slots_[at];
      if (slot == 0) return none;
      if (ids_[slot - 1] == id) return slot - 1;
    }
  }

  // The id's number, and whether it was new.
  std::pair<std::uint32_t, bool> insert(const Uuid& id) {
    reserve(ids_.size() + 1);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = spread(id) & mask;; at = (at + 1) & mask) {
      std::uint32_t& slot = slots_[at];
      if (slot == 0) {
        ids_.push_back(id);
        slot = static_cast<std::uint32_t>(ids_.size());
        return {slot - 1, true};
      }
      if (ids_[slot - 1] == id) return {slot - 1, false};
    }
  }

  // Room for this many ids without growing the table.
  void reserve(std::size_t count) {
    if (2 * count <= slots_.size()) return;
    std::size_t size = slots_.empty() ? 64 : slots_.size();
    while (2 * count > size) size *= 2;
    slots_.assign(size, 0);
    ids_.reserve(count);
    const std::size_t mask = size - 1;
    for (std::size_t number = 0; number < ids_.size(); ++number) {
      std::size_t at = spread(ids_[number]) & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = static_cast<std::uint32_t>(number + 1);
    }
  }

  void clear() {
    slots_.clear();
    ids_.clear();
  }

 private:
  // Keyed, and mixed through every bit, so the low bits the table is indexed by are as good as any.
  static std::size_t spread(const Uuid& id) { return std::hash<Uuid>{}(id); }

  std::vector<std::uint32_t> slots_;  // number + 1; 0 is an empty slot; at most half full
  std::vector<Uuid> ids_;
};

}  // namespace tessalo::core
