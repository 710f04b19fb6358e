// Entry points of the AnkiPackage object and the free functions: each takes over its argument
// buffers (and a method its handle's reference), reads the arguments left to right, calls one
// engine module and encodes the result field by field.
#pragma GCC visibility push(default)
#include "tessalo_engine.h"
#pragma GCC visibility pop

#include "anki.h"
#include "anki_export_file.h"
#include "anki_package.h"
#include "cloze.h"
#include "handles.h"
#include "markup.h"
#include "pronounce.h"
#include "records.h"
#include "serve.h"

using namespace tessalo::ffi;
using tessalo::core::AnkiPackage;
namespace api = tessalo::core::api;
namespace core = tessalo::core;

namespace {

// Binds the handle to the anki_package kind through TakenReference; operator-> hands out the held
// object only as a const AnkiPackage, so calls made through it can reach only AnkiPackage's const
// members.
struct PackageCall : TakenReference {
  explicit PackageCall(uint64_t handle) : TakenReference(handle, ObjectKind::anki_package) {}
  const AnkiPackage* operator->() const { return &as<AnkiPackage>(); }
};

// The view points into the optional's own string, so it stays valid only while that optional
// lives; each caller keeps the lifted optional in a local for the whole engine call. An absent
// value stays absent rather than becoming an empty view.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

// Cloning and freeing add nothing of their own: both pass the handle to the shared entries with
// this object's kind, which is what lets those entries refuse a handle of another kind.
uint64_t tessalo_apple_fn_clone_ankipackage(uint64_t handle, CallStatus* status) {
  return clone_entry(handle, ObjectKind::anki_package, status);
}

void tessalo_apple_fn_free_ankipackage(uint64_t handle, CallStatus* status) {
  free_entry(handle, ObjectKind::anki_package, status);
}

// Both ArgumentBuffer objects are built before either is lifted, so if lifting path fails,
// scratch_dir has already been taken over as well.
uint64_t tessalo_apple_fn_constructor_ankipackage_open(ByteBuffer path, ByteBuffer scratch_dir,
                                                       CallStatus* status) {
  return serve<uint64_t>(status, [&] {
    ArgumentBuffer path_arg(path), scratch_dir_arg(scratch_dir);
    std::string file = lift_string(path_arg, "path");
    std::string scratch = lift_string(scratch_dir_arg, "scratch_dir");
    // A failed open is turned by unwrap into the call's failure, so a handle is only adopted, and
    // returned, for a package that opened.
    return adopt(ObjectKind::anki_package, unwrap(AnkiPackage::open(file, scratch)));
  });
}

ByteBuffer tessalo_apple_fn_method_ankipackage_plan(uint64_t handle, ByteBuffer user_id,
                                                    ByteBuffer existing_card_ids, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer user_id_arg(user_id), existing_card_ids_arg(existing_card_ids);
    // The handle's reference is taken after the buffers but before any argument is lifted, so a
    // failure lifting user_id still finds both the buffers and the reference already taken over.
    PackageCall package(handle);
    std::string user = lift_string(user_id_arg, "user_id");
    auto existing = lift<std::vector<std::string>>(existing_card_ids_arg, "existing_card_ids");
    return lower(package->plan(user, existing));
  });
}

ByteBuffer tessalo_apple_fn_method_ankipackage_preview(uint64_t handle, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] { return lower(PackageCall(handle)->preview()); });
}

// ord goes to card_uuid unchanged. Text that does not parse as a Uuid fails the call with
// EngineError::bad_id carrying that text; moving it is fine because parse has already finished
// with it.
ByteBuffer tessalo_apple_fn_func_anki_card_id(ByteBuffer note_id, int64_t ord, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer note_id_arg(note_id);
    std::string text = lift_string(note_id_arg, "note_id");
    auto note = core::Uuid::parse(text);
    if (!note) throw Failure{core::EngineError::bad_id(std::move(text))};
    return lower_string(core::anki::card_uuid(*note, ord).to_string());
  });
}

ByteBuffer tessalo_apple_fn_func_anki_export(ByteBuffer source_json, ByteBuffer deck_id,
                                             ByteBuffer media_dir, ByteBuffer out_path,
                                             CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer source_json_arg(source_json), deck_id_arg(deck_id), media_dir_arg(media_dir),
        out_path_arg(out_path);
    std::string source = lift_string(source_json_arg, "source_json");
    // deck_id is optional: an absent value reaches export_anki_file as nullopt, while the other
    // three strings are required.
    auto deck = lift<std::optional<std::string>>(deck_id_arg, "deck_id");
    std::string media = lift_string(media_dir_arg, "media_dir");
    std::string out = lift_string(out_path_arg, "out_path");
    return lower(unwrap(core::export_anki_file(source, deck, media, out)));
  });
}

ByteBuffer tessalo_apple_fn_func_anki_note_id(ByteBuffer guid, ByteBuffer user_id, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer guid_arg(guid), user_id_arg(user_id);
    std::string note_guid = lift_string(guid_arg, "guid");
    auto user = lift<std::optional<std::string>>(user_id_arg, "user_id");
    return lower_string(core::anki::note_uuid(note_guid, view(user)).to_string());
  });
}

ByteBuffer tessalo_apple_fn_func_cloze_ordinals(ByteBuffer text, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer text_arg(text);
    return lower(core::cloze::ordinals(lift_string(text_arg, "text")));
  });
}

// ordinal is passed to render as given; whether it names a cloze in the text comes back in the
// present field.
ByteBuffer tessalo_apple_fn_func_cloze_render(ByteBuffer text, uint16_t ordinal, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer text_arg(text);
    core::cloze::Rendered card = core::cloze::render(lift_string(text_arg, "text"), ordinal);
    // The rendered card is moved into ClozeText member by member, in the order question, answer,
    // present.
    return lower(api::ClozeText{std::move(card.question), std::move(card.answer), card.present});
  });
}

ByteBuffer tessalo_apple_fn_func_emphasize(ByteBuffer text, ByteBuffer key, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer text_arg(text), key_arg(key);
    std::string words = lift_string(text_arg, "text");
    auto key_words = lift<std::optional<std::string>>(key_arg, "key");
    std::vector<api::TextRun> runs;
    // emphasize returns a temporary vector that lives until the loop ends, so each span's text can
    // be moved into its TextRun; the runs keep the spans' order.
    for (core::markup::Span& span : core::markup::emphasize(words, view(key_words))) {
      runs.push_back({std::move(span.text), span.bold});
    }
    return lower(runs);
  });
}

ByteBuffer tessalo_apple_fn_func_plain_text(ByteBuffer text, CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer text_arg(text);
    return lower_string(core::markup::plain(lift_string(text_arg, "text")));
  });
}

ByteBuffer tessalo_apple_fn_func_pronunciation_guide(ByteBuffer text, ByteBuffer language,
                                                     CallStatus* status) {
  return serve<ByteBuffer>(status, [&] {
    ArgumentBuffer text_arg(text), language_arg(language);
    std::string transcription = lift_string(text_arg, "text");
    auto code = lift<std::optional<std::string>>(language_arg, "language");
    core::pronounce::Guide guide = core::pronounce::guide(transcription, view(code));
    // rows starts empty and takes one row per guide entry, in the engine's order, with the entry's
    // strings moved across.
    api::PronunciationGuide result{std::move(guide.language), {}};
    for (core::pronounce::GuideEntry& entry : guide.entries) {
      result.rows.push_back({std::move(entry.symbol), std::move(entry.sounds_like), std::move(entry.example), entry.mark});
    }
    return lower(result);
  });
}
