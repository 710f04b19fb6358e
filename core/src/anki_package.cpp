/*
 * Opens an Anki package for import and answers questions about it. open reads the file through a
 * read-only descriptor and a scratch file named by a fresh random UUID, and hands both descriptors
 * to anki::read_package. It then wraps the resulting collection in a shared AnkiPackage. Every
 * failure becomes an Import error carrying a readable sentence. preview and plan only read the
 * held collection.
 */
#include "anki_package.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <unordered_set>

#include "os_error.h"
#include "plan.h"
#include "scratch_file.h"

namespace tessalo::core {
namespace {

// The numeric code is always 0 here; the case and the sentence tell failures apart.
Unexpected<EngineError> import_failure(std::string reason) {
  return Unexpected(EngineError{EngineError::Case::Import, std::move(reason), 0});
}

// Closes its descriptor on every return path from open; a negative fd, from a failed open, is left
// alone.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string import_scratch_name(const Uuid& id) { return "tessalo-import-" + id.to_string() + ".sqlite"; }

Expected<std::shared_ptr<AnkiPackage>, EngineError> AnkiPackage::open(const std::string& path,
                                                                           const std::string& scratch_dir) {
  const Descriptor input{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (input.fd < 0) return import_failure("That file could not be opened (" + os_error_text(errno) + ").");
  // A random v4 id gives each open its own scratch file name within the directory.
  auto scratch = ScratchFile::create(std::filesystem::path(scratch_dir) / import_scratch_name(Uuid::random_v4()));
  if (!scratch) return import_failure("There was no room to read that file (" + os_error_text(scratch.error()) + ").");
  // The reader's own message becomes the error text unchanged.
  auto collection = anki::read_package(input.fd, scratch->fd());
  if (!collection) return import_failure(std::move(collection.error().message));
  return std::make_shared<AnkiPackage>(std::move(*collection));
}

api::AnkiPreview AnkiPackage::preview() const {
  api::AnkiPreview preview;
  preview.format = collection_.member;
  preview.schema_version = collection_.version;
  for (const anki::Deck& deck : collection_.decks) preview.decks.push_back(deck.name);
  preview.notes = collection_.notes.size();
  preview.cards = collection_.cards.size();
  preview.reviews = collection_.reviews.size();
  preview.seeds = collection_.seeds().size();
  preview.history = collection_.history;
  preview.media_files = collection_.media.size();
  preview.media_unreadable = collection_.media_unreadable;
  return preview;
}

api::AnkiPlan AnkiPackage::plan(std::string_view user_id, const std::vector<std::string>& existing_card_ids) const {
  // A set, so a repeated id counts once; ids that do not parse are dropped without error.
  std::unordered_set<Uuid> existing;
  for (const std::string& id : existing_card_ids) {
    if (auto card = Uuid::parse(id)) existing.insert(*card);
  }
  const anki::AnkiPlan plan = anki::plan(collection_, user_id, existing);
  // Aggregate initialisation is positional, so this order must match the member order of
  // api::AnkiPlan.
  return {plan.decks,        plan.notesTotal, plan.cardsTotal, plan.notesKept, plan.cardsKept,
          plan.notesMatched, plan.reviews,    plan.seeds,      plan.history};
}

}  // namespace tessalo::core
