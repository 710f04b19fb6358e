// An Anki package opened for import: the collection read from the file, immutable once open
// returns, so preview and plan may run on any thread at once. Opening expands the collection into
// a scratch file of its own, which is gone again before open returns.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anki.h"
#include "engine.h"
#include "expected.h"
#include "package_records.h"

namespace tessalo::core {

class AnkiPackage {
 public:
  // Reads the package at `path` through a scratch file created in `scratch_dir`. Fails with
  // EngineError Import and a sentence for a person.
  static Expected<std::shared_ptr<AnkiPackage>, EngineError> open(const std::string& path,
                                                                       const std::string& scratch_dir);

  // What the file holds; computed from the held collection on each call.
  api::AnkiPreview preview() const;
  // What importing the file for `user_id` would keep, given the card ids the account already has.
  // Ids that are not UUIDs are ignored.
  api::AnkiPlan plan(std::string_view user_id, const std::vector<std::string>& existing_card_ids) const;

  explicit AnkiPackage(anki::Collection collection) : collection_(std::move(collection)) {}

 private:
  anki::Collection collection_;
};

// The scratch file name open uses for one fresh id.
std::string import_scratch_name(const Uuid& id);

}  // namespace tessalo::core
