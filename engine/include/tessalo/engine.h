// The study engine as the application sees it: the Engine and AnkiPackage objects and the free
// functions, each call crossing the C boundary synchronously on the caller's thread. An object
// holds one reference to its engine object and releases it when destroyed. Operations that can
// fail throw EngineError or BindingError; the others stop the program if the boundary misbehaves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessalo/engine_records.h"

namespace tessalo {

// An owned reference to one engine object; 0 holds none.
class EngineHandle {
 public:
  EngineHandle(EngineHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, 0)), free_(other.free_) {}
  EngineHandle& operator=(EngineHandle&& other) noexcept;
  EngineHandle(const EngineHandle&) = delete;
  EngineHandle& operator=(const EngineHandle&) = delete;

  std::uint64_t handle() const { return handle_; }

 protected:
  using Free = void (*)(std::uint64_t, CallStatus*);
  EngineHandle(std::uint64_t handle, Free free) : handle_(handle), free_(free) {}
  ~EngineHandle();

  std::uint64_t handle_;

 private:
  Free free_;
};

class EngineProtocol {
 public:
  virtual ~EngineProtocol() = default;
  virtual Review answer(const std::string& cardId, std::uint8_t rating, std::uint32_t durationMs,
                        const std::string& deviceId, std::int64_t atMs) const = 0;
  virtual std::uint32_t count() const = 0;
  virtual DeckGlance deckGlance(const std::vector<std::string>& cardIds) const = 0;
  virtual std::vector<Review> eventsSince(std::int64_t sinceMs) const = 0;
  virtual std::string fingerprint() const = 0;
  virtual Fit fit() const = 0;
  virtual std::vector<std::optional<std::uint32_t>> intervalsAfter(
      const std::vector<EventKey>& keys) const = 0;
  virtual std::optional<std::int64_t> latestAtMs() const = 0;
  virtual std::uint32_t loadSeeds(const std::vector<Seed>& seeds) const = 0;
  virtual std::uint32_t merge(const std::vector<Review>& events) const = 0;
  virtual std::vector<CardStatus> queue(const std::vector<StudyCard>& cards, std::int64_t nowMs,
                                        std::optional<std::uint32_t> newLimit) const = 0;
  virtual std::vector<CardStatus> queueGroups(const std::vector<PriorityGroup>& groups,
                                              std::int64_t nowMs) const = 0;
  virtual SessionStep sessionNext(const std::vector<StudyCard>& first,
                                  const std::vector<SessionAnswer>& answers,
                                  std::int64_t startedMs) const = 0;
  virtual CardStatus status(const std::string& cardId, std::int64_t nowMs) const = 0;
};

// A Review whose texts are borrowed from the caller, for handing over many answers at once: they
// are written into the engine's buffer from where they lie, never copied as records first.
struct ReviewText {
  std::string_view id;
  std::string_view cardId;
  std::int64_t atMs = 0;
  std::uint8_t rating = 0;
  std::uint32_t durationMs = 0;
  std::string_view deviceId;
};

// The engine of one open collection. Thread-safe: the engine serialises its own state.
class Engine final : public EngineHandle, public EngineProtocol {
 public:
  // Throws EngineError::Scheduler when the scheduler refuses the values. An absent or empty
  // parameter list means the model's defaults.
  Engine(float desiredRetention, std::int64_t dayStartOffsetMin,
         const std::optional<std::vector<float>>& parameters);
  // Adopts a handle that already carries a reference.
  static Engine fromHandle(std::uint64_t handle);
  // An object that holds no engine object; destroying it calls nothing.
  static Engine noHandle();

  std::uint64_t cloneHandle() const;

  Review answer(const std::string& cardId, std::uint8_t rating, std::uint32_t durationMs,
                const std::string& deviceId, std::int64_t atMs) const override;
  std::uint32_t count() const override;
  DeckGlance deckGlance(const std::vector<std::string>& cardIds) const override;
  // The glance of these cards' ids, written from where they lie.
  DeckGlance glanceOf(std::span<const StudyCard> cards) const;
  std::vector<Review> eventsSince(std::int64_t sinceMs) const override;
  std::string fingerprint() const override;
  Fit fit() const override;
  std::vector<std::optional<std::uint32_t>> intervalsAfter(
      const std::vector<EventKey>& keys) const override;
  std::optional<std::int64_t> latestAtMs() const override;
  std::uint32_t loadSeeds(const std::vector<Seed>& seeds) const override;
  std::uint32_t merge(const std::vector<Review>& events) const override;
  // The same for borrowed texts.
  std::uint32_t merge(std::span<const ReviewText> events) const;
  std::vector<CardStatus> queue(const std::vector<StudyCard>& cards, std::int64_t nowMs,
                                std::optional<std::uint32_t> newLimit) const override;
  std::vector<CardStatus> queueGroups(const std::vector<PriorityGroup>& groups,
                                      std::int64_t nowMs) const override;
  SessionStep sessionNext(const std::vector<StudyCard>& first,
                          const std::vector<SessionAnswer>& answers,
                          std::int64_t startedMs) const override;
  CardStatus status(const std::string& cardId, std::int64_t nowMs) const override;

 private:
  explicit Engine(std::uint64_t handle);
};

class AnkiPackageProtocol {
 public:
  virtual ~AnkiPackageProtocol() = default;
  virtual AnkiPlan plan(const std::string& userId,
                        const std::vector<std::string>& existingCardIds) const = 0;
  virtual AnkiPreview preview() const = 0;
};

// An Anki package that has been read; immutable, so its methods may run on any thread.
class AnkiPackage final : public EngineHandle, public AnkiPackageProtocol {
 public:
  // Throws EngineError::Import with a sentence saying why the file could not be read.
  static AnkiPackage open(const std::string& path, const std::string& scratchDir);
  static AnkiPackage fromHandle(std::uint64_t handle);
  static AnkiPackage noHandle();

  std::uint64_t cloneHandle() const;

  AnkiPlan plan(const std::string& userId,
                const std::vector<std::string>& existingCardIds) const override;
  AnkiPreview preview() const override;

 private:
  explicit AnkiPackage(std::uint64_t handle);
};

// Throws EngineError::BadId when noteId is not a UUID.
std::string ankiCardId(const std::string& noteId, std::int64_t ord);
// Throws EngineError::Export with a sentence saying why the package could not be written.
AnkiExportSummary ankiExport(const std::string& sourceJson, const std::optional<std::string>& deckId,
                             const std::string& mediaDir, const std::string& outPath);
std::string ankiNoteId(const std::string& guid, const std::optional<std::string>& userId);
std::vector<std::uint16_t> clozeOrdinals(const std::string& text);
ClozeText clozeRender(const std::string& text, std::uint16_t ordinal);
std::vector<TextRun> emphasize(const std::string& text, const std::optional<std::string>& key);
std::string plainText(const std::string& text);
PronunciationGuide pronunciationGuide(const std::string& text,
                                      const std::optional<std::string>& language);

}  // namespace tessalo
