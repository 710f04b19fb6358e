/*
 * Tests the export planning pieces. DeckPlan chooses the decks to export, orders them and gives
 * each one a full "::" name and a numeric id. The media helpers sniff_content_type and
 * extension_for are covered, along with safe_media_name. MediaFiles gives each media id one file
 * name in the archive. MemoryMedia stands in for the media store, so tests can count how often
 * each id is opened and can make reads fail.
 */
#include "anki_export_plan.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace tessalo::core {
namespace anki_export_plan_test {

using namespace std::string_literals;

using Planned = std::vector<std::pair<std::string, AnkiDeck>>;

// Builds a Source that holds only decks, so each DeckPlan test controls the whole deck list.
Source with_decks(std::vector<SourceDeck> decks) {
  Source source;
  source.decks = std::move(decks);
  return source;
}

// Lists the ids in the plan's own order, which also includes unselected parents that are planned
// only to supply names.
std::vector<std::string> planned_ids(const DeckPlan& plan) {
  std::vector<std::string> ids;
  for (const auto& [id, deck] : plan.decks()) ids.push_back(id);
  return ids;
}

using Ids = std::vector<std::string>;

// The expected id is the digest value shown plus 1,500,000,000,000, the same offset the collision
// test below shows.
TEST(DeckPlan, DeckIdComesFromTheSha1OfTheSourceId) {
  // SHA-1("abc") begins a9993e364; 0xa9993e364 = 45,526,279,012.
  EXPECT_EQ(anki_deck_id_candidate("abc"), 1'545'526'279'012);
}

TEST(DeckPlan, WholeCollectionTakesEveryDeckInSourceOrderWithFullNames) {
  // Deck "c" names "p" as its parent, so its full name joins the two with "::" even though "c"
  // comes first in the source.
  Source source = with_decks({{"c", "Verbs", "p"}, {"p", "Spanish", std::nullopt}, {"x", "Other", std::nullopt}});
  DeckPlan plan(source, std::nullopt);
  EXPECT_EQ(plan.selected(), (Ids{"c", "p", "x"}));
  EXPECT_EQ(planned_ids(plan), (Ids{"c", "p", "x"}));
  EXPECT_EQ(plan.find("c")->name, "Spanish::Verbs");
  EXPECT_EQ(plan.find("c")->id, anki_deck_id_candidate("c"));
  EXPECT_EQ(plan.find("p")->name, "Spanish");
}

TEST(DeckPlan, ADeckBringsItsDescendantsBreadthFirst) {
  Source source = with_decks({{"r", "Root", std::nullopt},
                              {"a", "A", "r"},
                              {"a1", "A1", "a"},
                              {"b", "B", "r"},
                              {"elsewhere", "E", std::nullopt}});
  // The children of "r" ("a" and "b") come before the grandchild "a1". "elsewhere" has no link to
  // "r", so it is neither selected nor planned.
  DeckPlan plan(source, "r");
  EXPECT_EQ(plan.selected(), (Ids{"r", "a", "b", "a1"}));
  EXPECT_TRUE(plan.is_selected("a1"));
  EXPECT_FALSE(plan.is_selected("elsewhere"));
  EXPECT_EQ(plan.find("a1")->name, "Root::A::A1");
  EXPECT_EQ(plan.find("elsewhere"), nullptr);
}

TEST(DeckPlan, AnUnselectedParentIsPlannedToNameItsChild) {
  Source source = with_decks({{"p", "Parent", std::nullopt}, {"c", "Child", "p"}, {"g", "Grandchild", "c"}});
  // Selecting the child leaves its parent unselected. The parent is still planned, between "c" and
  // "g", so that both names can begin with "Parent".
  DeckPlan plan(source, "c");
  EXPECT_EQ(plan.selected(), (Ids{"c", "g"}));
  EXPECT_EQ(planned_ids(plan), (Ids{"c", "p", "g"}));
  EXPECT_FALSE(plan.is_selected("p"));
  EXPECT_EQ(plan.find("c")->name, "Parent::Child");
  EXPECT_EQ(plan.find("g")->name, "Parent::Child::Grandchild");
  // The unselected parent still gets the id that its own source id hashes to.
  EXPECT_EQ(plan.find("p")->id, anki_deck_id_candidate("p"));
}

TEST(DeckPlan, CyclesInParentLinksEndTheWalkAndTheNames) {
  // "a" and "b" name each other as parent and "self" names itself; the walks are expected to stop
  // instead of looping.
  Source source = with_decks({{"a", "A", "b"}, {"b", "B", "a"}, {"self", "S", "self"}});
  DeckPlan plan(source, "a");
  EXPECT_EQ(plan.selected(), (Ids{"a", "b"}));
  // A name walks up until it would reach a deck it has already passed: "a" goes to "b", whose
  // parent "a" is already on the path, so the name is "B::A".
  EXPECT_EQ(plan.find("a")->name, "B::A");
  EXPECT_EQ(plan.find("b")->name, "A::B");
  DeckPlan own(source, "self");
  EXPECT_EQ(own.selected(), (Ids{"self"}));
  EXPECT_EQ(own.find("self")->name, "S");
}

TEST(DeckPlan, CollidingHashesMoveTheLaterDeckUpByOne) {
  // Both ids' SHA-1 digests begin 14353ca48.
  Source source = with_decks({{"deck-248942", "First", std::nullopt}, {"deck-288097", "Second", std::nullopt}});
  // Worked example: 0x14353ca48 = 5,424,532,040, and 1,500,000,000,000 + 5,424,532,040 =
  // 1,505,424,532,040, the candidate both ids share.
  DeckPlan plan(source, std::nullopt);
  EXPECT_EQ(anki_deck_id_candidate("deck-248942"), 1'505'424'532'040);
  EXPECT_EQ(anki_deck_id_candidate("deck-288097"), 1'505'424'532'040);
  EXPECT_EQ(plan.find("deck-248942")->id, 1'505'424'532'040);
  // The deck that comes later in source order takes the next id up, so the ids in the plan stay
  // distinct.
  EXPECT_EQ(plan.find("deck-288097")->id, 1'505'424'532'041);
}

// An in-memory media store that counts how often each file is opened.
class MemoryMedia : public MediaSource {
 public:
  // Bytes for each media id. An id missing here opens as no stream.
  std::map<std::string, std::string, std::less<>> files;
  // Counts every request, including ids that were not found, so tests can show that sniffing
  // happens only once per id.
  std::map<std::string, int, std::less<>> opened;
  // Makes every stream opened afterwards fail on its first read.
  bool fail_reads = false;

  std::unique_ptr<MediaStream> open(std::string_view id) override {
    ++opened[std::string(id)];
    auto found = files.find(id);
    if (found == files.end()) return nullptr;
    return std::make_unique<Stream>(found->second, fail_reads);
  }

 private:
  // Hands out at most 3 bytes a read, so that callers must loop.
  struct Stream : MediaStream {
    Stream(std::string_view content, bool fail) : rest(content), fail(fail) {}
    Expected<std::size_t, std::string> read(std::span<std::uint8_t> into) override {
      if (fail) return Unexpected{std::string("unreadable")};
      // n is the smallest of the buffer size, the bytes left and 3. An empty remainder therefore
      // returns 0, which callers take as end of file.
      const std::size_t n = std::min({into.size(), rest.size(), std::size_t{3}});
      std::memcpy(into.data(), rest.data(), n);
      rest.remove_prefix(n);
      return n;
    }
    std::string_view rest;
    bool fail;
  };
};

using tessalo::test::PrintTo;

// One sniffing case: a test name, the file's bytes, and the expected type, where empty means the
// bytes were not recognized.
struct SniffCase {
  const char* name;
  std::string content;
  std::string type;
};

class SniffedType : public testing::TestWithParam<SniffCase> {};

TEST_P(SniffedType, FollowsTheFirstBytes) {
  MemoryMedia media;
  media.files["m"] = GetParam().content;
  EXPECT_EQ(sniff_content_type(media, "m"), GetParam().type);
}

// A RIFF file counts as WebP only with "WEBP" at bytes 8 to 11. Another RIFF kind, or a file cut
// off before that mark, sniffs as empty, and so do text and an empty file. The s suffix keeps the
// embedded zero bytes inside the std::string.
INSTANTIATE_TEST_SUITE_P(
    Files, SniffedType,
    testing::Values(SniffCase{"png", "\x89PNG\r\n\x1a\n....", "image/png"},
                    SniffCase{"jpeg", "\xFF\xD8\xFF\xE0", "image/jpeg"},
                    SniffCase{"gif", "GIF89a", "image/gif"},
                    SniffCase{"webp", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
                    SniffCase{"riff_without_webp", "RIFF\x10\0\0\0WAVEfmt "s, ""},
                    SniffCase{"webp_mark_cut_short", "RIFF\x10\0\0\0WEB"s, ""},
                    SniffCase{"text", "hello", ""},
                    SniffCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing id and a stream whose reads fail both give the empty type rather than an error.
TEST(MediaTypes, UnavailableOrUnreadableFilesSniffAsEmpty) {
  MemoryMedia media;
  EXPECT_EQ(sniff_content_type(media, "missing"), "");
  media.files["m"] = "\x89PNG";
  media.fail_reads = true;
  EXPECT_EQ(sniff_content_type(media, "m"), "");
}

TEST(MediaTypes, ExtensionsFollowTheTypeBeforeItsParameters) {
  // Leading blanks and anything after ';' are ignored. Matching is case-sensitive, so "IMAGE/GIF"
  // is not recognized, and any unrecognized or empty type falls back to ".png".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"image/png", ".png"},  {"image/jpeg", ".jpg"},       {"image/gif", ".gif"},  {"image/webp", ".webp"},
      {"audio/mpeg", ".mp3"}, {"audio/mp4", ".m4a"},        {"audio/ogg", ".ogg"},  {" image/gif ; x=1", ".gif"},
      {"IMAGE/GIF", ".png"},  {"application/pdf", ".png"}, {"", ".png"},
  };
  for (const auto& [type, extension] : cases) EXPECT_EQ(extension_for(type), extension) << type;
}

struct NameCase {
  const char* name;
  std::string raw;
  std::string safe;
};

class SafeMediaName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeMediaName, KeepsOnlyAPlainName) { EXPECT_EQ(safe_media_name(GetParam().raw), GetParam().safe); }

// Only the part after the last '/' or '\\' survives, once trailing slashes are dropped ("a/b/"
// gives "b"). Control characters are removed, including the two-byte UTF-8 C1 form and the NUL
// kept by the s suffix. Leading dots go and runs of dots shrink to one, so ".." and "///" leave
// nothing. In the last case, removing \x01 leaves "../x", which still reduces to "x".
INSTANTIATE_TEST_SUITE_P(
    Names, SafeMediaName,
    testing::Values(NameCase{"plain", "photo 1.jpg", "photo 1.jpg"},
                    NameCase{"unicode", "caf\xC3\xA9.png", "caf\xC3\xA9.png"},
                    NameCase{"path", "a/b/photo.jpg", "photo.jpg"},
                    NameCase{"trailing_slashes", "a/b/", "b"},
                    NameCase{"parent_walk", "../../etc/passwd", "passwd"},
                    NameCase{"backslash_walk", "..\\..\\evil.png", "evil.png"},
                    NameCase{"only_slashes", "///", ""},
                    NameCase{"dot_dot", "..", ""},
                    NameCase{"hidden", ".bashrc", "bashrc"},
                    NameCase{"dots_inside", "a..b...png", "a.b.png"},
                    NameCase{"control_characters", "a\x01\nb\x7F\0.png"s, "ab.png"},
                    NameCase{"c1_control", "a\xC2\x85" "b.png", "ab.png"},
                    NameCase{"control_hiding_a_walk", ".\x01./x", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds a Source that holds only media records, each an id with an optional content type.
Source with_media(std::vector<SourceMedia> media) {
  Source source;
  source.media = std::move(media);
  return source;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Without an own name, the file name is "tessalo-" plus the first 16 characters of the id plus the
// extension of its type. "0123456789abcdef0123" has no type, so its bytes are sniffed as GIF. An
// own name is trimmed and cut to its last path part. An id not in the source gives no name.
TEST(MediaFiles, NamesComeFromTheIdAndTheTypeOrTheNotesOwnName) {
  MemoryMedia media;
  media.files["0123456789abcdef0123"] = "GIF89a";
  MediaFiles files(with_media({{"0123456789abcdef0123", std::nullopt}, {"jpeg-id", "image/jpeg"}}));
  EXPECT_EQ(files.file_name("0123456789abcdef0123", std::nullopt, media), "tessalo-0123456789abcdef.gif");
  EXPECT_EQ(files.file_name("jpeg-id", "  dir/own.jpeg  ", media), "own.jpeg");
  EXPECT_EQ(files.file_name("unknown", std::nullopt, media), std::nullopt);
  // Entries pair each file name with its id, in the order the ids were first asked for.
  EXPECT_EQ(files.entries(), (Entries{{"tessalo-0123456789abcdef.gif", "0123456789abcdef0123"}, {"own.jpeg", "jpeg-id"}}));
  EXPECT_EQ(media.opened.count("jpeg-id"), 0u);  // a given type needs no sniffing
}

TEST(MediaFiles, OneMediaIdReferredToOftenIsOneEntrySniffedOnce) {
  MemoryMedia media;
  MediaFiles files(with_media({{"m", std::nullopt}}));
  // "m" has no type and no bytes, so sniffing finds nothing and the extension falls back to
  // ".png". The later calls reuse the first answer without opening the file again.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(files.file_name("m", std::nullopt, media), "tessalo-m.png");
  EXPECT_EQ(files.entries().size(), 1u);
  EXPECT_EQ(media.opened["m"], 1);
}

TEST(MediaFiles, AClashingNameIsPrefixedWithTheLaterId) {
  MemoryMedia media;
  MediaFiles files(with_media({{"first", "image/png"}, {"second-id-longer-than-16", "image/png"}, {"third", "image/png"}}));
  EXPECT_EQ(files.file_name("first", "pic.png", media), "pic.png");
  // A later id that wants a name already taken gets "tessalo-", its first 16 characters
  // ("second-id-longer") and "-" before that name. Asking for "first" again returns its original
  // name and adds no entry.
  EXPECT_EQ(files.file_name("second-id-longer-than-16", "pic.png", media), "tessalo-second-id-longer-pic.png");
  EXPECT_EQ(files.file_name("first", "pic.png", media), "pic.png");
  EXPECT_EQ(files.entries().size(), 2u);
}

TEST(MediaFiles, ARenamedClashThatClashesAgainKeepsBothFiles) {
  MemoryMedia media;
  // Both later ids share their first 16 characters, so their prefixed names would be equal.
  MediaFiles files(with_media({{"a", "image/png"}, {"0123456789abcdefX", "image/png"}, {"0123456789abcdefY", "image/png"}}));
  files.file_name("a", "pic.png", media);
  EXPECT_EQ(files.file_name("0123456789abcdefX", "pic.png", media), "tessalo-0123456789abcdef-pic.png");
  // Both later ids cut down to "0123456789abcdef", so the second of them adds "-2" to stay
  // distinct.
  EXPECT_EQ(files.file_name("0123456789abcdefY", "pic.png", media), "tessalo-0123456789abcdef-2-pic.png");
  EXPECT_EQ(files.entries(), (Entries{{"pic.png", "a"},
                                      {"tessalo-0123456789abcdef-pic.png", "0123456789abcdefX"},
                                      {"tessalo-0123456789abcdef-2-pic.png", "0123456789abcdefY"}}));
}

TEST(MediaFiles, HostileIdsAndOwnNamesStayInsideTheMediaFolder) {
  MemoryMedia media;
  MediaFiles files(with_media({{"../../../etc/x", "image/png"}, {"ok", "image/png"}}));
  // The id's path parts are stripped along with the prefix before them, leaving "x.png". An own
  // name of ".." cleans to nothing, so the id-based name is used instead.
  EXPECT_EQ(files.file_name("../../../etc/x", std::nullopt, media), "x.png");
  EXPECT_EQ(files.file_name("ok", "..", media), "tessalo-ok.png");
  // Every name must be a single plain component: no slash and no leading dot.
  for (const auto& [name, id] : files.entries()) {
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_NE(name.front(), '.');
  }
}

}  // namespace anki_export_plan_test
}  // namespace tessalo::core
