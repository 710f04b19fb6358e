// Codecs of the engine's records, generated from the interface table by their engine-side names;
// a member whose name or type differs from the table fails to compile.
#pragma once

#include "anki_export.h"
#include "engine_records.h"
#include "package_records.h"
#include "tessalo_engine_wire.hpp"

namespace tessalo::core {

// The package writer's summary lives beside the writer; its codec must too, for lookup to find it.
using ::tessalo::wire::kinds::u64;
TESSALO_WIRE_RECORD_CODEC(AnkiExportSummary, TESSALO_ANKI_EXPORT_SUMMARY, ENGINE)

}  // namespace tessalo::core

namespace tessalo::core::api {

using namespace ::tessalo::wire::kinds;
using seq_StudyCard = std::vector<StudyCard>;
using seq_GuideRow = std::vector<GuideRow>;

TESSALO_WIRE_RECORD_CODEC(AnkiPlan, TESSALO_ANKI_PLAN, ENGINE)
TESSALO_WIRE_RECORD_CODEC(AnkiPreview, TESSALO_ANKI_PREVIEW, ENGINE)
TESSALO_WIRE_RECORD_CODEC(CardStatus, TESSALO_CARD_STATUS, ENGINE)
TESSALO_WIRE_RECORD_CODEC(ClozeText, TESSALO_CLOZE_TEXT, ENGINE)
TESSALO_WIRE_RECORD_CODEC(DeckGlance, TESSALO_DECK_GLANCE, ENGINE)
TESSALO_WIRE_RECORD_CODEC(EventKey, TESSALO_EVENT_KEY, ENGINE)
TESSALO_WIRE_RECORD_CODEC(Fit, TESSALO_FIT, ENGINE)
TESSALO_WIRE_RECORD_CODEC(GuideRow, TESSALO_GUIDE_ROW, ENGINE)
TESSALO_WIRE_RECORD_CODEC(StudyCard, TESSALO_STUDY_CARD, ENGINE)
TESSALO_WIRE_RECORD_CODEC(PriorityGroup, TESSALO_PRIORITY_GROUP, ENGINE)
TESSALO_WIRE_RECORD_CODEC(PronunciationGuide, TESSALO_PRONUNCIATION_GUIDE, ENGINE)
TESSALO_WIRE_RECORD_CODEC(Review, TESSALO_REVIEW, ENGINE)
TESSALO_WIRE_RECORD_CODEC(Seed, TESSALO_SEED, ENGINE)
TESSALO_WIRE_RECORD_CODEC(SessionAnswer, TESSALO_SESSION_ANSWER, ENGINE)
TESSALO_WIRE_RECORD_CODEC(SessionStep, TESSALO_SESSION_STEP, ENGINE)
TESSALO_WIRE_RECORD_CODEC(TextRun, TESSALO_TEXT_RUN, ENGINE)

// A merge's answers are read where they lie in the argument buffer: each text is checked as a
// lifted one is, then kept as a view, so a million answers make no strings.
template <class P>
void read_field(::tessalo::wire::Reader<P>& r, std::string_view& v) {
  const std::size_t n = r.count();
  v = std::string_view(reinterpret_cast<const char*>(r.take(n)), n);
  P::check_text(v);
}
template <class P, class T>
void read_field(::tessalo::wire::Reader<P>& r, T& v) {
  ::tessalo::wire::read(r, v);
}

#define TESSALO_FFI_READ_VIEW_(kind, app, engine)                                                   \
  static_assert(std::is_same_v<decltype(value.engine),                                             \
                               std::conditional_t<std::is_same_v<kind, std::string>, std::string_view, kind>>, \
                "member differs from the table: " #engine);                                       \
  read_field(r, value.engine);
template <class P>
void read(::tessalo::wire::Reader<P>& r, ReviewText& value) {
  TESSALO_REVIEW(TESSALO_FFI_READ_VIEW_)
}
#undef TESSALO_FFI_READ_VIEW_

// Steps over one encoded answer, checking its layout as reading it would but not its texts.
template <class Kind, class P>
void skip_field(::tessalo::wire::Reader<P>& r) {
  if constexpr (std::is_same_v<Kind, std::string>) {
    r.take(r.count());
  } else {
    r.take(sizeof(Kind));
  }
}
#define TESSALO_FFI_SKIP_(kind, app, engine) skip_field<kind>(r);
template <class P>
void skip_review(::tessalo::wire::Reader<P>& r) {
  TESSALO_REVIEW(TESSALO_FFI_SKIP_)
}
#undef TESSALO_FFI_SKIP_

}  // namespace tessalo::core::api
