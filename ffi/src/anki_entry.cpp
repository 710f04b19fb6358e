// Entry points of the AnkiPackage object and the free functions. Their engine modules are not part
// of this build yet: each call still takes over its buffers and its handle's reference, then ends
// with a panic that names the missing operation.
#pragma GCC visibility push(default)
#include "tessalo_engine.h"
#pragma GCC visibility pop

#include "handles.h"
#include "serve.h"

using namespace tessalo::ffi;

namespace {

template <class Result, class... Buffers>
Result unavailable(CallStatus* status, const char* operation, Buffers... buffers) {
  return serve<Result>(status, [&]() -> Result {
    [[maybe_unused]] ArgumentBuffer owned[] = {ArgumentBuffer(buffers)..., ArgumentBuffer(ByteBuffer{})};
    throw Panic(std::string(operation) + " is not available in this build of the engine yet");
  });
}

template <class Result, class... Buffers>
Result unavailable_method(uint64_t handle, CallStatus* status, const char* operation, Buffers... buffers) {
  return serve<Result>(status, [&]() -> Result {
    [[maybe_unused]] ArgumentBuffer owned[] = {ArgumentBuffer(buffers)..., ArgumentBuffer(ByteBuffer{})};
    TakenReference package(handle, ObjectKind::anki_package);
    throw Panic(std::string(operation) + " is not available in this build of the engine yet");
  });
}

}  // namespace

uint64_t tessalo_apple_fn_clone_ankipackage(uint64_t handle, CallStatus* status) {
  return clone_entry(handle, ObjectKind::anki_package, status);
}

void tessalo_apple_fn_free_ankipackage(uint64_t handle, CallStatus* status) {
  free_entry(handle, ObjectKind::anki_package, status);
}

uint64_t tessalo_apple_fn_constructor_ankipackage_open(ByteBuffer path, ByteBuffer scratch_dir,
                                                       CallStatus* status) {
  return unavailable<uint64_t>(status, "open", path, scratch_dir);
}

ByteBuffer tessalo_apple_fn_method_ankipackage_plan(uint64_t handle, ByteBuffer user_id,
                                                    ByteBuffer existing_card_ids, CallStatus* status) {
  return unavailable_method<ByteBuffer>(handle, status, "plan", user_id, existing_card_ids);
}

ByteBuffer tessalo_apple_fn_method_ankipackage_preview(uint64_t handle, CallStatus* status) {
  return unavailable_method<ByteBuffer>(handle, status, "preview");
}

ByteBuffer tessalo_apple_fn_func_anki_card_id(ByteBuffer note_id, int64_t, CallStatus* status) {
  return unavailable<ByteBuffer>(status, "anki_card_id", note_id);
}

ByteBuffer tessalo_apple_fn_func_anki_export(ByteBuffer source_json, ByteBuffer deck_id,
                                             ByteBuffer media_dir, ByteBuffer out_path,
                                             CallStatus* status) {
  return unavailable<ByteBuffer>(status, "anki_export", source_json, deck_id, media_dir, out_path);
}

ByteBuffer tessalo_apple_fn_func_anki_note_id(ByteBuffer guid, ByteBuffer user_id, CallStatus* status) {
  return unavailable<ByteBuffer>(status, "anki_note_id", guid, user_id);
}

ByteBuffer tessalo_apple_fn_func_cloze_ordinals(ByteBuffer text, CallStatus* status) {
  return unavailable<ByteBuffer>(status, "cloze_ordinals", text);
}

ByteBuffer tessalo_apple_fn_func_cloze_render(ByteBuffer text, uint16_t, CallStatus* status) {
  return unavailable<ByteBuffer>(status, "cloze_render", text);
}

ByteBuffer tessalo_apple_fn_func_emphasize(ByteBuffer text, ByteBuffer key, CallStatus* status) {
  return unavailable<ByteBuffer>(status, "emphasize", text, key);
}

ByteBuffer tessalo_apple_fn_func_plain_text(ByteBuffer text, CallStatus* status) {
  return unavailable<ByteBuffer>(status, "plain_text", text);
}

ByteBuffer tessalo_apple_fn_func_pronunciation_guide(ByteBuffer text, ByteBuffer language,
                                                     CallStatus* status) {
  return unavailable<ByteBuffer>(status, "pronunciation_guide", text, language);
}
