/*
 * Binds AnkiPackage and the free functions to the engine's C entry points. Each one lowers its
 * arguments into engine buffers, makes the call and lifts the returned buffer into a record or
 * string. Calls the engine may refuse go through fallible with can_fail; the rest go through
 * infallible with cannot_fail. An argument too large to hand over becomes an EngineError of the
 * case passed in: Export for ankiExport and Import for everything else here.
 */
#include "tessalo/engine.h"

#include "binding.h"

namespace tessalo {
namespace {

// The case a package operation or free function fails with when an argument is too large to hand
// over; the export has its own.
constexpr EngineError::Case oversize = EngineError::Case::Import;

}  // namespace

// The free entry point is what lets the EngineHandle base drop this object's reference when it is
// destroyed.
AnkiPackage::AnkiPackage(std::uint64_t handle) : EngineHandle(handle, tessalo_apple_fn_free_ankipackage) {}

AnkiPackage AnkiPackage::open(const std::string& path, const std::string& scratchDir) {
  return AnkiPackage(fallible(oversize, [&] {
    // Lowered holds each buffer made so far, and its destructor releases them, so a too-large
    // later argument does not strand the earlier ones. handOver comes only once every argument is
    // lowered, just before the call.
    Lowered arguments;
    ByteBuffer pathArg = arguments(lower_string(path));
    ByteBuffer scratchArg = arguments(lower_string(scratchDir));
    arguments.handOver();
    return call(can_fail, tessalo_apple_fn_constructor_ankipackage_open, pathArg, scratchArg);
  }));
}

// Takes over the reference the handle already carries; nothing is cloned.
AnkiPackage AnkiPackage::fromHandle(std::uint64_t handle) { return AnkiPackage(handle); }

AnkiPackage AnkiPackage::noHandle() { return AnkiPackage(std::uint64_t{0}); }

std::uint64_t AnkiPackage::cloneHandle() const {
  // Gives a new reference to the same package object, which the methods pass to the engine as self
  // instead of handle_.
  return infallible([&] { return call(cannot_fail, tessalo_apple_fn_clone_ankipackage, handle_); });
}

AnkiPlan AnkiPackage::plan(const std::string& userId, const std::vector<std::string>& existingCardIds) const {
  return infallible(oversize, [&] {
    Lowered arguments;
    ByteBuffer userArg = arguments(lower_string(userId));
    ByteBuffer existingArg = arguments(lower(existingCardIds));
    // Cloned only after both arguments are lowered, so a too-large argument throws before a
    // reference exists that nothing would release.
    std::uint64_t self = cloneHandle();
    arguments.handOver();
    return lift<AnkiPlan>(call(cannot_fail, tessalo_apple_fn_method_ankipackage_plan, self, userArg, existingArg));
  });
}

AnkiPreview AnkiPackage::preview() const {
  // No argument is lowered here, so infallible takes no case: nothing can be too large.
  return infallible([&] {
    return lift<AnkiPreview>(call(cannot_fail, tessalo_apple_fn_method_ankipackage_preview, cloneHandle()));
  });
}

std::string ankiCardId(const std::string& noteId, std::int64_t ord) {
  return fallible(oversize, [&] {
    return lift_string(call(can_fail, tessalo_apple_fn_func_anki_card_id, lower_string(noteId), ord));
  });
}

AnkiExportSummary ankiExport(const std::string& sourceJson, const std::optional<std::string>& deckId,
                             const std::string& mediaDir, const std::string& outPath) {
  return fallible(EngineError::Case::Export, [&] {
    Lowered arguments;
    ByteBuffer sourceArg = arguments(lower_string(sourceJson));
    ByteBuffer deckArg = arguments(lower(deckId));
    ByteBuffer mediaArg = arguments(lower_string(mediaDir));
    ByteBuffer outArg = arguments(lower_string(outPath));
    arguments.handOver();
    return lift<AnkiExportSummary>(
        call(can_fail, tessalo_apple_fn_func_anki_export, sourceArg, deckArg, mediaArg, outArg));
  });
}

std::string ankiNoteId(const std::string& guid, const std::optional<std::string>& userId) {
  // The engine cannot refuse a note id, but an oversize guid or user id still fails as Import.
  return infallible(oversize, [&] {
    Lowered arguments;
    ByteBuffer guidArg = arguments(lower_string(guid));
    ByteBuffer userArg = arguments(lower(userId));
    arguments.handOver();
    return lift_string(call(cannot_fail, tessalo_apple_fn_func_anki_note_id, guidArg, userArg));
  });
}

std::vector<std::uint16_t> clozeOrdinals(const std::string& text) {
  return infallible(oversize, [&] {
    return lift<std::vector<std::uint16_t>>(call(cannot_fail, tessalo_apple_fn_func_cloze_ordinals, lower_string(text)));
  });
}

ClozeText clozeRender(const std::string& text, std::uint16_t ordinal) {
  return infallible(oversize, [&] {
    return lift<ClozeText>(call(cannot_fail, tessalo_apple_fn_func_cloze_render, lower_string(text), ordinal));
  });
}

std::vector<TextRun> emphasize(const std::string& text, const std::optional<std::string>& key) {
  return infallible(oversize, [&] {
    Lowered arguments;
    ByteBuffer textArg = arguments(lower_string(text));
    ByteBuffer keyArg = arguments(lower(key));
    arguments.handOver();
    return lift<std::vector<TextRun>>(call(cannot_fail, tessalo_apple_fn_func_emphasize, textArg, keyArg));
  });
}

std::string plainText(const std::string& text) {
  return infallible(oversize, [&] { return lift_string(call(cannot_fail, tessalo_apple_fn_func_plain_text, lower_string(text))); });
}

PronunciationGuide pronunciationGuide(const std::string& text, const std::optional<std::string>& language) {
  return infallible(oversize, [&] {
    Lowered arguments;
    ByteBuffer textArg = arguments(lower_string(text));
    ByteBuffer languageArg = arguments(lower(language));
    arguments.handOver();
    return lift<PronunciationGuide>(
        call(cannot_fail, tessalo_apple_fn_func_pronunciation_guide, textArg, languageArg));
  });
}

}  // namespace tessalo
