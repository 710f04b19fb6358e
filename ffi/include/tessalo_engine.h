/* The study engine's C interface. Every call is synchronous on the caller's thread. Plain numbers
 * pass as C scalars; every other value crosses as one ByteBuffer holding the value encoded
 * big-endian and byte-packed (u16/u32/i32/u64/i64 big-endian, f32 as its IEEE bits in a big-endian
 * u32, bool one byte read as true unless 0, string an i32 byte count then UTF-8 without terminator,
 * optional a tag byte 0 absent / 1 present then the value, sequence an i32 item count then the items,
 * record its fields in the order of the tables below, EngineError an i32 case index from 1 then the
 * case's field). A top-level string argument or result is a buffer of its raw UTF-8 bytes alone.
 * Buffers: every ByteBuffer the engine returns (a result or CallStatus.errorBuf) belongs to the
 * caller, who releases it with tessalo_apple_buffer_free, fields unchanged; every ByteBuffer passed
 * as an argument belongs to the engine from the moment of the call, whatever happens. BorrowedBytes
 * is caller memory, read only during the call. Status: the caller passes a CallStatus set to zero as
 * the last parameter; the engine writes it only on failure: 1 = the operation failed with an
 * EngineError (encoded in errorBuf), 2 = an engine panic or an unreadable argument (errorBuf holds
 * the UTF-8 message, possibly empty), 3 = cancelled (never produced). On failure the C result is
 * zero. Handles: a nonzero u64 is one counted reference to a live Engine or AnkiPackage; clone adds
 * a reference, free drops one, and every method call consumes the reference its handle carries
 * (also when an argument cannot be read), so callers clone before each method call. Handles may be
 * cloned and freed on any thread. No C++ exception ever leaves an entry point. */
#ifndef TESSALO_ENGINE_H
#define TESSALO_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TESSALO_CONTRACT_VERSION 30u

typedef struct ByteBuffer {
  uint64_t capacity; /* bytes allocated */
  uint64_t len;      /* bytes in use, never more than capacity */
  uint8_t *data;     /* null only when capacity and len are both 0 */
} ByteBuffer;

typedef struct BorrowedBytes {
  int32_t len;         /* never negative */
  const uint8_t *data; /* null only when len is 0 */
} BorrowedBytes;

typedef struct CallStatus {
  int8_t code; /* 0 success, 1 EngineError, 2 panic, 3 cancelled */
  ByteBuffer errorBuf;
} CallStatus;

enum {
  TESSALO_CALL_SUCCESS = 0,
  TESSALO_CALL_ERROR = 1,
  TESSALO_CALL_PANIC = 2,
  TESSALO_CALL_CANCELLED = 3
};

/* Buffers. */
ByteBuffer tessalo_apple_buffer_alloc(uint64_t size, CallStatus *status);
ByteBuffer tessalo_apple_buffer_from_bytes(BorrowedBytes bytes, CallStatus *status);
void tessalo_apple_buffer_free(ByteBuffer buf, CallStatus *status);
ByteBuffer tessalo_apple_buffer_reserve(ByteBuffer buf, uint64_t additional, CallStatus *status);

/* Checks the application makes once before its first call. */
uint32_t tessalo_apple_contract_version(void);
uint16_t tessalo_apple_checksum_func_anki_card_id(void);
uint16_t tessalo_apple_checksum_func_anki_export(void);
uint16_t tessalo_apple_checksum_func_anki_note_id(void);
uint16_t tessalo_apple_checksum_func_cloze_ordinals(void);
uint16_t tessalo_apple_checksum_func_cloze_render(void);
uint16_t tessalo_apple_checksum_func_emphasize(void);
uint16_t tessalo_apple_checksum_func_plain_text(void);
uint16_t tessalo_apple_checksum_func_pronunciation_guide(void);
uint16_t tessalo_apple_checksum_method_ankipackage_plan(void);
uint16_t tessalo_apple_checksum_method_ankipackage_preview(void);
uint16_t tessalo_apple_checksum_method_engine_answer(void);
uint16_t tessalo_apple_checksum_method_engine_count(void);
uint16_t tessalo_apple_checksum_method_engine_deck_glance(void);
uint16_t tessalo_apple_checksum_method_engine_events_since(void);
uint16_t tessalo_apple_checksum_method_engine_fingerprint(void);
uint16_t tessalo_apple_checksum_method_engine_fit(void);
uint16_t tessalo_apple_checksum_method_engine_intervals_after(void);
uint16_t tessalo_apple_checksum_method_engine_latest_at_ms(void);
uint16_t tessalo_apple_checksum_method_engine_load_seeds(void);
uint16_t tessalo_apple_checksum_method_engine_merge(void);
uint16_t tessalo_apple_checksum_method_engine_queue(void);
uint16_t tessalo_apple_checksum_method_engine_queue_groups(void);
uint16_t tessalo_apple_checksum_method_engine_session_next(void);
uint16_t tessalo_apple_checksum_method_engine_status(void);
uint16_t tessalo_apple_checksum_constructor_ankipackage_open(void);
uint16_t tessalo_apple_checksum_constructor_engine_new(void);

/* Handles. */
uint64_t tessalo_apple_fn_clone_engine(uint64_t handle, CallStatus *status);
void tessalo_apple_fn_free_engine(uint64_t handle, CallStatus *status);
uint64_t tessalo_apple_fn_clone_ankipackage(uint64_t handle, CallStatus *status);
void tessalo_apple_fn_free_ankipackage(uint64_t handle, CallStatus *status);

/* Engine. */
uint64_t tessalo_apple_fn_constructor_engine_new(float desired_retention,
                                                 int64_t day_start_offset_min,
                                                 ByteBuffer parameters, CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_answer(uint64_t handle, ByteBuffer card_id,
                                                 uint8_t rating, uint32_t duration_ms,
                                                 ByteBuffer device_id, int64_t at_ms,
                                                 CallStatus *status);
uint32_t tessalo_apple_fn_method_engine_count(uint64_t handle, CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_deck_glance(uint64_t handle, ByteBuffer card_ids,
                                                      CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_events_since(uint64_t handle, int64_t since_ms,
                                                       CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_fingerprint(uint64_t handle, CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_fit(uint64_t handle, CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_intervals_after(uint64_t handle, ByteBuffer keys,
                                                          CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_latest_at_ms(uint64_t handle, CallStatus *status);
uint32_t tessalo_apple_fn_method_engine_load_seeds(uint64_t handle, ByteBuffer seeds,
                                                   CallStatus *status);
uint32_t tessalo_apple_fn_method_engine_merge(uint64_t handle, ByteBuffer events,
                                              CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_queue(uint64_t handle, ByteBuffer cards, int64_t now_ms,
                                                ByteBuffer new_limit, CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_queue_groups(uint64_t handle, ByteBuffer groups,
                                                       int64_t now_ms, CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_session_next(uint64_t handle, ByteBuffer first,
                                                       ByteBuffer answers, int64_t started_ms,
                                                       CallStatus *status);
ByteBuffer tessalo_apple_fn_method_engine_status(uint64_t handle, ByteBuffer card_id,
                                                 int64_t now_ms, CallStatus *status);

/* Anki packages. */
uint64_t tessalo_apple_fn_constructor_ankipackage_open(ByteBuffer path, ByteBuffer scratch_dir,
                                                       CallStatus *status);
ByteBuffer tessalo_apple_fn_method_ankipackage_plan(uint64_t handle, ByteBuffer user_id,
                                                    ByteBuffer existing_card_ids,
                                                    CallStatus *status);
ByteBuffer tessalo_apple_fn_method_ankipackage_preview(uint64_t handle, CallStatus *status);

/* Free functions. */
ByteBuffer tessalo_apple_fn_func_anki_card_id(ByteBuffer note_id, int64_t ord, CallStatus *status);
ByteBuffer tessalo_apple_fn_func_anki_export(ByteBuffer source_json, ByteBuffer deck_id,
                                             ByteBuffer media_dir, ByteBuffer out_path,
                                             CallStatus *status);
ByteBuffer tessalo_apple_fn_func_anki_note_id(ByteBuffer guid, ByteBuffer user_id,
                                              CallStatus *status);
ByteBuffer tessalo_apple_fn_func_cloze_ordinals(ByteBuffer text, CallStatus *status);
ByteBuffer tessalo_apple_fn_func_cloze_render(ByteBuffer text, uint16_t ordinal,
                                              CallStatus *status);
ByteBuffer tessalo_apple_fn_func_emphasize(ByteBuffer text, ByteBuffer key, CallStatus *status);
ByteBuffer tessalo_apple_fn_func_plain_text(ByteBuffer text, CallStatus *status);
ByteBuffer tessalo_apple_fn_func_pronunciation_guide(ByteBuffer text, ByteBuffer language,
                                                     CallStatus *status);

/* The table of signatures. Both sides compile these lists: the records' codecs and the
 * operations' checksums are generated from them, so a change here changes both at once.
 *
 * Operations, in the order the load check reads their checksums:
 * OP(kind, object, name, (parameters), result, error). Parameter and result kinds: u8 u16 u32 i64
 * f32 string, opt_X (optional X), seq_X (sequence of X), a record's name, handle. */
#define TESSALO_APPLE_OPERATIONS(OP)                                                            \
  OP(func, , anki_card_id, (string note_id, i64 ord), string, EngineError)                        \
  OP(func, , anki_export,                                                                         \
     (string source_json, opt_string deck_id, string media_dir, string out_path),                 \
     AnkiExportSummary, EngineError)                                                              \
  OP(func, , anki_note_id, (string guid, opt_string user_id), string, none)                      \
  OP(func, , cloze_ordinals, (string text), seq_u16, none)                                       \
  OP(func, , cloze_render, (string text, u16 ordinal), ClozeText, none)                          \
  OP(func, , emphasize, (string text, opt_string key), seq_TextRun, none)                        \
  OP(func, , plain_text, (string text), string, none)                                            \
  OP(func, , pronunciation_guide, (string text, opt_string language), PronunciationGuide, none)  \
  OP(method, ankipackage, plan, (handle self, string user_id, seq_string existing_card_ids),      \
     AnkiPlan, none)                                                                              \
  OP(method, ankipackage, preview, (handle self), AnkiPreview, none)                             \
  OP(method, engine, answer,                                                                      \
     (handle self, string card_id, u8 rating, u32 duration_ms, string device_id, i64 at_ms),      \
     Review, EngineError)                                                                         \
  OP(method, engine, count, (handle self), u32, none)                                            \
  OP(method, engine, deck_glance, (handle self, seq_string card_ids), DeckGlance, none)          \
  OP(method, engine, events_since, (handle self, i64 since_ms), seq_Review, none)                \
  OP(method, engine, fingerprint, (handle self), string, none)                                   \
  OP(method, engine, fit, (handle self), Fit, none)                                              \
  OP(method, engine, intervals_after, (handle self, seq_EventKey keys), seq_opt_u32, none)       \
  OP(method, engine, latest_at_ms, (handle self), opt_i64, none)                                 \
  OP(method, engine, load_seeds, (handle self, seq_Seed seeds), u32, none)                       \
  OP(method, engine, merge, (handle self, seq_Review events), u32, none)                         \
  OP(method, engine, queue,                                                                       \
     (handle self, seq_StudyCard cards, i64 now_ms, opt_u32 new_limit), seq_CardStatus, none)    \
  OP(method, engine, queue_groups, (handle self, seq_PriorityGroup groups, i64 now_ms),          \
     seq_CardStatus, none)                                                                        \
  OP(method, engine, session_next,                                                                \
     (handle self, seq_StudyCard first, seq_SessionAnswer answers, i64 started_ms),              \
     SessionStep, none)                                                                           \
  OP(method, engine, status, (handle self, string card_id, i64 now_ms), CardStatus, EngineError) \
  OP(constructor, ankipackage, open, (string path, string scratch_dir), handle, EngineError)     \
  OP(constructor, engine, new,                                                                    \
     (f32 desired_retention, i64 day_start_offset_min, opt_seq_f32 parameters), handle,           \
     EngineError)

/* Records: RECORD(Name, FIELDS) with FIELDS(F) listing F(kind, applicationName, engine_name) in
 * wire order. */
#define TESSALO_RECORDS(RECORD)                   \
  RECORD(AnkiExportSummary, TESSALO_ANKI_EXPORT_SUMMARY) \
  RECORD(AnkiPlan, TESSALO_ANKI_PLAN)             \
  RECORD(AnkiPreview, TESSALO_ANKI_PREVIEW)       \
  RECORD(CardStatus, TESSALO_CARD_STATUS)         \
  RECORD(ClozeText, TESSALO_CLOZE_TEXT)           \
  RECORD(DeckGlance, TESSALO_DECK_GLANCE)         \
  RECORD(EventKey, TESSALO_EVENT_KEY)             \
  RECORD(Fit, TESSALO_FIT)                        \
  RECORD(GuideRow, TESSALO_GUIDE_ROW)             \
  RECORD(StudyCard, TESSALO_STUDY_CARD)           \
  RECORD(PriorityGroup, TESSALO_PRIORITY_GROUP)   \
  RECORD(PronunciationGuide, TESSALO_PRONUNCIATION_GUIDE) \
  RECORD(Review, TESSALO_REVIEW)                  \
  RECORD(Seed, TESSALO_SEED)                      \
  RECORD(SessionAnswer, TESSALO_SESSION_ANSWER)   \
  RECORD(SessionStep, TESSALO_SESSION_STEP)       \
  RECORD(TextRun, TESSALO_TEXT_RUN)

#define TESSALO_ANKI_EXPORT_SUMMARY(F) \
  F(u64, decks, decks)                 \
  F(u64, notes, notes)                 \
  F(u64, cards, cards)                 \
  F(u64, reviews, reviews)             \
  F(u64, media, media)                 \
  F(u64, missingMedia, missing_media)

#define TESSALO_ANKI_PLAN(F)           \
  F(u64, decks, decks)                 \
  F(u64, notesTotal, notes_total)      \
  F(u64, cardsTotal, cards_total)      \
  F(u64, notesKept, notes_kept)        \
  F(u64, cardsKept, cards_kept)        \
  F(u64, notesMatched, notes_matched)  \
  F(u64, reviews, reviews)             \
  F(u64, seeds, seeds)                 \
  F(bool, history, history)

#define TESSALO_ANKI_PREVIEW(F)              \
  F(string, format, format)                  \
  F(i64, schemaVersion, schema_version)      \
  F(seq_string, decks, decks)                \
  F(u64, notes, notes)                       \
  F(u64, cards, cards)                       \
  F(u64, reviews, reviews)                   \
  F(u64, seeds, seeds)                       \
  F(bool, history, history)                  \
  F(u64, mediaFiles, media_files)            \
  F(bool, mediaUnreadable, media_unreadable)

#define TESSALO_CARD_STATUS(F)              \
  F(string, cardId, card_id)                \
  F(u32, reviews, reviews)                  \
  F(u32, lapses, lapses)                    \
  F(opt_i64, dueDay, due_day)               \
  F(opt_u32, intervalDays, interval_days)   \
  F(opt_f32, stability, stability)          \
  F(bool, isNew, is_new)                    \
  F(bool, isDue, is_due)                    \
  F(bool, fromImport, from_import)          \
  F(opt_seq_u32, previews, previews)

#define TESSALO_CLOZE_TEXT(F) \
  F(string, question, question) \
  F(string, answer, answer)     \
  F(bool, present, present)

#define TESSALO_DECK_GLANCE(F)  \
  F(opt_u8, mastery, mastery)   \
  F(opt_i64, lastStudiedMs, last_studied_ms)

#define TESSALO_EVENT_KEY(F)    \
  F(string, id, id)             \
  F(string, cardId, card_id)    \
  F(i64, atMs, at_ms)

#define TESSALO_FIT(F)                      \
  F(seq_f32, parameters, parameters)        \
  F(u32, reviewsUsed, reviews_used)         \
  F(u32, cardsUsed, cards_used)             \
  F(u32, reviews, reviews)                  \
  F(u32, needed, needed)                    \
  F(opt_string, failure, failure)

#define TESSALO_GUIDE_ROW(F)                \
  F(string, symbol, symbol)                 \
  F(opt_string, soundsLike, sounds_like)    \
  F(opt_string, example, example)           \
  F(bool, mark, mark)

#define TESSALO_STUDY_CARD(F)   \
  F(string, cardId, card_id)    \
  F(opt_string, noteId, note_id)

#define TESSALO_PRIORITY_GROUP(F)        \
  F(u32, tier, tier)                     \
  F(opt_u32, newLimit, new_limit)        \
  F(seq_StudyCard, cards, cards)

#define TESSALO_PRONUNCIATION_GUIDE(F) \
  F(string, language, language)        \
  F(seq_GuideRow, rows, rows)

#define TESSALO_REVIEW(F)               \
  F(string, id, id)                     \
  F(string, cardId, card_id)            \
  F(i64, atMs, at_ms)                   \
  F(u8, rating, rating)                 \
  F(u32, durationMs, duration_ms)       \
  F(string, deviceId, device_id)

#define TESSALO_SEED(F)                       \
  F(string, cardId, card_id)                  \
  F(f32, easeFactor, ease_factor)             \
  F(f32, intervalDays, interval_days)         \
  F(i64, lastReviewedMs, last_reviewed_ms)    \
  F(u32, reps, reps)                          \
  F(u32, lapses, lapses)

#define TESSALO_SESSION_ANSWER(F) \
  F(string, cardId, card_id)      \
  F(u8, rating, rating)

#define TESSALO_SESSION_STEP(F)       \
  F(bool, done, done)                 \
  F(opt_string, cardId, card_id)      \
  F(u32, round, round)                \
  F(u32, index, index)                \
  F(u32, roundSize, round_size)       \
  F(u32, missed, missed)              \
  F(u32, answered, answered)

#define TESSALO_TEXT_RUN(F) \
  F(string, text, text)     \
  F(bool, bold, bold)

/* EngineError: CASE(index, Name, field, kind). */
#define TESSALO_ENGINE_ERROR_CASES(CASE) \
  CASE(1, BadId, value, string)          \
  CASE(2, BadRating, value, u8)          \
  CASE(3, Scheduler, reason, string)     \
  CASE(4, Import, reason, string)        \
  CASE(5, Export, reason, string)

#ifdef __cplusplus
}
#endif

#endif /* TESSALO_ENGINE_H */
