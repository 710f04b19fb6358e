// The free functions through the C++ interface, the C boundary and the shared library, each
// against the engine module it wraps.
#include <gtest/gtest.h>

#include "anki.h"
#include "cloze.h"
#include "markup.h"
#include "pronounce.h"
#include "engine_error_of.h"
#include "tessalo/engine.h"

namespace tessalo {
namespace free_functions_test {

// Turns an optional string into an optional view of the same characters, keeping an absent value
// absent. The view borrows from the argument, so it is valid only while that string lives; here
// that is the test's parameter row, which outlives every use.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// One row of the parameter table. The same key is handed to markup emphasis and to the
// pronunciation guide, so a single row checks both.
struct Text {
  const char* name;
  std::string text;
  std::optional<std::string> key;  // a key word, or a language code
};

// gtest prints a failing row by its name alone.
void PrintTo(const Text& row, std::ostream* out) { *out << row.name; }

class CardTexts : public testing::TestWithParam<Text> {};

TEST_P(CardTexts, ClozeToolsGiveTheModulesResults) {
  const std::string& text = GetParam().text;
  const std::vector<std::uint16_t> ordinals = core::cloze::ordinals(text);
  EXPECT_EQ(clozeOrdinals(text), ordinals);
  // Ordinals 1 and 2 occur in the Cloze row. 65535 is the largest uint16_t and occurs in no row,
  // so an ordinal missing from the text is compared too.
  for (std::uint16_t ordinal : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{65535}}) {
    const core::cloze::Rendered card = core::cloze::render(text, ordinal);
    // Every field of the module's result is copied into a ClozeText, so the equality covers
    // question, answer and present. The ordinal is streamed so a failure names which one broke.
    EXPECT_EQ(clozeRender(text, ordinal), (ClozeText{card.question, card.answer, card.present})) << ordinal;
  }
}

TEST_P(CardTexts, MarkupToolsGiveTheModulesResults) {
  const std::string& text = GetParam().text;
  EXPECT_EQ(plainText(text), core::markup::plain(text));
  std::vector<TextRun> runs;
  // The module takes an optional string_view, hence view(). Its spans are copied in order into
  // TextRun pairs, so the comparison checks both span order and the bold flags.
  for (const core::markup::Span& span : core::markup::emphasize(text, view(GetParam().key))) {
    runs.push_back({span.text, span.bold});
  }
  EXPECT_EQ(emphasize(text, GetParam().key), runs);
}

TEST_P(CardTexts, PronunciationGuideGivesTheModulesGuide) {
  const std::string& text = GetParam().text;
  const core::pronounce::Guide guide = core::pronounce::guide(text, view(GetParam().key));
  PronunciationGuide expected{guide.language, {}};
  // Each module entry maps field by field onto a row, in order, under the module's language.
  for (const core::pronounce::GuideEntry& entry : guide.entries) {
    expected.rows.push_back({entry.symbol, entry.sounds_like, entry.example, entry.mark});
  }
  EXPECT_EQ(pronunciationGuide(text, GetParam().key), expected);
}

// Each test instance is named after its row. The rows cover empty text, a repeated and a hinted
// cloze, bold markers with a key word, a key phrase, a transcription with and without a language
// code, U+FFFD characters and unpaired markers.
INSTANTIATE_TEST_SUITE_P(
    Texts, CardTexts,
    testing::Values(Text{"Empty", "", std::nullopt},
                    Text{"Cloze", "{{c1::Paris}} is in {{c2::France::country}}, {{c1::yes}}", std::nullopt},
                    Text{"BoldAndKey", "They **walked** home; she walks daily", "walk"},
                    Text{"KeyPhrase", "to go out and going outside", "go out"},
                    Text{"Transcription", "ˈbɒnʒuːʁ", "fr-FR"},
                    Text{"TranscriptionWithoutLanguage", "/ˈwɔːtər/", std::nullopt},
                    Text{"ReplacementCharacters", "a\uFFFD(b **c\uFFFD**", "c"},
                    Text{"UnpairedMarker", "**open {{c3::x", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs once without a user and once with one. The card id is built from the note id's own text,
// which is parsed back with Uuid::parse and dereferenced unchecked, so every note id must parse as
// a UUID.
TEST(AnkiIds, NoteAndCardIdsAreTheReadersIds) {
  for (const std::optional<std::string>& user : {std::optional<std::string>{}, std::optional<std::string>{"u-7"}}) {
    const std::string note = ankiNoteId("Ab1+/x", user);
    EXPECT_EQ(note, core::anki::note_uuid("Ab1+/x", view(user)).to_string());
    EXPECT_EQ(ankiCardId(note, 3), core::anki::card_uuid(*core::Uuid::parse(note), 3).to_string());
  }
  // A user id must change the note id.
  EXPECT_NE(ankiNoteId("g", std::nullopt), ankiNoteId("g", "u"));
}

// The card id depends on the UUID's value, not its spelling. Uppercase, unhyphenated, braced and
// urn: forms all give the id of the lowercase hyphenated form. A negative ordinal is accepted.
TEST(AnkiIds, CardIdIsTheSameForEveryFormOfTheNoteId) {
  const std::string note = "6f1f3c5e-8a0b-4c1d-9e2f-3a4b5c6d7e8f";
  const std::string card = ankiCardId(note, -1);
  for (const char* form : {"6F1F3C5E-8A0B-4C1D-9E2F-3A4B5C6D7E8F", "6f1f3c5e8a0b4c1d9e2f3a4b5c6d7e8f",
                           "{6f1f3c5e-8a0b-4c1d-9e2f-3a4b5c6d7e8f}", "urn:uuid:6f1f3c5e-8a0b-4c1d-9e2f-3a4b5c6d7e8f"}) {
    EXPECT_EQ(ankiCardId(form, -1), card) << form;
  }
  // A different ordinal gives a different card id.
  EXPECT_NE(ankiCardId(note, 0), card);
}

TEST(AnkiIds, CardIdOfANoteIdThatIsNotAUuidIsBadId) {
  // The inputs are letters, an empty string and a UUID one hex digit short (35 characters). Each
  // must fail with BadId carrying the note text exactly as given.
  for (const char* note : {"abc", "", "6f1f3c5e-8a0b-4c1d-9e2f-3a4b5c6d7e8"}) {
    EXPECT_EQ(engine_error_of([&] { ankiCardId(note, 0); }), EngineError::BadId(note));
  }
}

}  // namespace free_functions_test
}  // namespace tessalo
