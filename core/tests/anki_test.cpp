/*
 * End-to-end tests of package reading over fixture files. read_package takes a package descriptor,
 * an anonymous scratch file and a size cap, picks the collection member and inflates it within the
 * cap. It returns a Collection of decks, note types, notes, cards, reviews and media, or an Error
 * with a fixed message. Further groups drive inflate_zstd through short-reading callbacks and
 * parse_media_map on JSON and protobuf input. They also check the name-based note and card ids and
 * plan's counts of what an import would take, given ids already present.
 */
#include "anki.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "plan.h"
#include "RowNames.h"
#include "build_paths.h"

namespace tessalo::core::anki {
namespace anki_test {

namespace fs = std::filesystem;

// tessalo_core_test_data comes from build_paths.h.
const fs::path packages = fs::path(tessalo_core_test_data) / "anki";

// These messages are compared in full, so a wording change must be made here as well.
const std::string unreadable_message =
    "That file is not a readable .apkg or .colpkg. Export it from Anki again and choose that file.";
const std::string too_large_message =
    "That collection expands to more than 1 GB, which is more than Tessalo can bring in. Nothing was added.";
const std::string damaged_message =
    "That file's collection could not be read. It may be damaged; exporting it from Anki again usually fixes that.";

// A package file opened for reading and an anonymous scratch file, closed at the end.
struct Opened {
  // A failed open leaves -1, which read reports through its EXPECT_GE checks.
  int input = -1;
  int scratch = -1;
  // O_TMPFILE gives an unnamed file in the temp directory that vanishes once closed, so the
  // scratch needs no removal.
  explicit Opened(const fs::path& path)
      : input(::open(path.c_str(), O_RDONLY | O_CLOEXEC)),
        scratch(::open(fs::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)) {}
  ~Opened() {
    ::close(input);
    ::close(scratch);
  }
  // Shows how much of the collection reached the scratch before a refusal.
  std::uint64_t scratch_size() const {
    struct stat info {};
    ::fstat(scratch, &info);
    return static_cast<std::uint64_t>(info.st_size);
  }
};

// cap defaults to collection_cap; tests pass a small one to reach the too-large path.
Expected<Collection, Error> read(const fs::path& path, std::uint64_t cap = collection_cap) {
  Opened files(path);
  EXPECT_GE(files.input, 0) << path;
  EXPECT_GE(files.scratch, 0);
  return read_package(files.input, files.scratch, cap);
}

// On failure the message is reported and an empty Collection returned, so the test goes on rather
// than stopping here.
Collection read_ok(const char* name) {
  auto collection = read(packages / name);
  EXPECT_TRUE(collection) << name << ": " << collection.error().message;
  return collection ? *collection : Collection{};
}

std::vector<std::string> deck_names(const Collection& collection) {
  std::vector<std::string> names;
  for (const Deck& deck : collection.decks) names.push_back(deck.name);
  return names;
}

// The oldest member layout, with decks and note types read from the JSON in the col row.
TEST(AnkiPackage, LegacyCollectionReadsEveryTable) {
  const Collection collection = read_ok("legacy.apkg");
  EXPECT_EQ(collection.member, "collection.anki2");
  EXPECT_EQ(collection.version, 11);
  EXPECT_EQ(collection.created_s, 1'600'000'000);
  // Keys in string order, so "10" comes before "9"; a deck without a name has an empty one.
  EXPECT_EQ(deck_names(collection), (std::vector<std::string>{"Default", "Languages::French", "", "Zoology"}));
  EXPECT_EQ(collection.decks[1].id, 10);
  ASSERT_EQ(collection.note_types.size(), 2u);
  EXPECT_EQ(collection.note_types[0].id, 1'700'000'000'000);
  EXPECT_EQ(collection.note_types[0].field_names, (std::vector<std::string>{"Front", "Extra", "Back"}));
  EXPECT_TRUE(collection.note_types[1].field_names.empty());

  ASSERT_EQ(collection.notes.size(), 3u);
  EXPECT_EQ(collection.notes[0].guid, "guidA");
  EXPECT_EQ(collection.notes[0].tags, "leech  marked");
  EXPECT_EQ(collection.notes[0].fields, (std::vector<std::string>{"front", "extra", "back"}));
  EXPECT_EQ(collection.notes[0].note_type_id, 1'700'000'000'000);
  EXPECT_TRUE(collection.notes[2].fields.empty());

  ASSERT_EQ(collection.cards.size(), 4u);
  // A card whose factor is 0 reads as ease 2.5, as the next line shows.
  EXPECT_DOUBLE_EQ(collection.cards[0].ease, 2.65);
  EXPECT_DOUBLE_EQ(collection.cards[1].ease, 2.5);  // factor 0
  EXPECT_EQ(collection.cards[0].interval_days, 10);
  EXPECT_EQ(collection.cards[0].kind, 2);

  // The ease-0 row is no review, but it is history: no seeds.
  ASSERT_EQ(collection.reviews.size(), 4u);
  EXPECT_EQ(collection.reviews[1].rating, 1);
  EXPECT_EQ(collection.reviews[1].duration_ms, 600'000);
  EXPECT_EQ(collection.reviews[2].duration_ms, 0);
  // Any review history sets history, and seeds() is then empty even though review-state cards
  // exist.
  EXPECT_TRUE(collection.history);
  EXPECT_TRUE(collection.seeds().empty());

  // The map runs from file name to member name, the reverse of the package's own number-to-name
  // map.
  EXPECT_EQ(collection.media, (std::map<std::string, std::string>{{"a.jpg", "0"}, {"b.mp3", "1"}}));
  EXPECT_FALSE(collection.media_unreadable);
}

// The .colpkg also holds a legacy member; the newer anki21b wins, and its decks and fields come
// from their own tables.
TEST(AnkiPackage, NewLayoutReadsDecksAndFieldsTables) {
  const Collection collection = read_ok("new_and_legacy.colpkg");
  EXPECT_EQ(collection.member, "collection.anki21b");
  EXPECT_EQ(collection.version, 18);
  EXPECT_EQ(deck_names(collection), (std::vector<std::string>{"Default", "Zoology", "Languages::French"}));
  ASSERT_EQ(collection.note_types.size(), 2u);
  EXPECT_EQ(collection.note_types[0].id, 1'600'000'000'000);
  EXPECT_EQ(collection.note_types[1].field_names, (std::vector<std::string>{"Front", "Extra", "Back"}));
  // No review rows, so history is false and seeds come from the cards.
  EXPECT_FALSE(collection.history);
  EXPECT_EQ(collection.notes.size(), 2u);
  EXPECT_EQ(collection.cards.size(), 3u);
}

// Here the media map is a zstd-compressed protobuf rather than JSON; member names need not be
// consecutive, as "7" shows.
TEST(AnkiPackage, CompressedProtobufMediaMapIsRead) {
  const Collection collection = read_ok("new_and_legacy.colpkg");
  EXPECT_EQ(collection.media,
            (std::map<std::string, std::string>{{"a.jpg", "0"}, {"b.mp3", "1"}, {"c.png", "7"}}));
  EXPECT_FALSE(collection.media_unreadable);
}

// Only review-state cards give seeds. The expected last review is 1,600,000,000,000 ms plus 90
// days of 86,400,000 ms each.
TEST(AnkiPackage, SeedsComeFromReviewCardsWithoutHistory) {
  const Collection collection = read_ok("new_and_legacy.colpkg");
  const auto seeds = collection.seeds();
  ASSERT_EQ(seeds.size(), 2u);  // the new card 202 gives none
  EXPECT_EQ(seeds[0].card_id, 201);
  EXPECT_EQ(seeds[0].last_reviewed_ms, 1'600'000'000'000 + 90 * 86'400'000LL);
  EXPECT_DOUBLE_EQ(seeds[0].ease_factor, 2.65);
  EXPECT_EQ(seeds[0].reps, 5);
  EXPECT_EQ(seeds[0].lapses, 1);
  EXPECT_EQ(seeds[1].card_id, 203);
  EXPECT_EQ(seeds[1].interval_days, 30);
}

// The member is two zstd frames back to back; both must be inflated or the database would be
// incomplete.
TEST(AnkiPackage, TwoConcatenatedFramesReadWhole) {
  const Collection collection = read_ok("two_frames.apkg");
  EXPECT_EQ(collection.member, "collection.anki21b");
  EXPECT_EQ(collection.notes.size(), 2u);
  EXPECT_EQ(collection.cards.size(), 3u);
  EXPECT_EQ(collection.media, (std::map<std::string, std::string>{{"x.png", "3"}}));
}

// collection.anki21 is preferred over collection.anki2, and the deck name proves its data was the
// one read.
TEST(AnkiPackage, PreferredMemberWins) {
  EXPECT_EQ(read_ok("anki21_and_anki2.apkg").member, "collection.anki21");
  EXPECT_EQ(deck_names(read_ok("anki21_and_anki2.apkg")), (std::vector<std::string>{"From anki21"}));
  EXPECT_EQ(read_ok("new_and_legacy.colpkg").member, "collection.anki21b");
}

// An unparsable media map only sets media_unreadable and the collection still loads; an empty map
// is no fault at all.
TEST(AnkiPackage, MediaMapThatDoesNotParseIsFlaggedOnlyWhenNotEmpty) {
  const Collection garbage = read_ok("garbage_media.apkg");
  EXPECT_TRUE(garbage.media_unreadable);
  EXPECT_TRUE(garbage.media.empty());
  const Collection empty = read_ok("empty_media.apkg");
  EXPECT_FALSE(empty.media_unreadable);
  EXPECT_TRUE(empty.media.empty());
}

using tessalo::test::PrintTo;

struct BadPackage {
  const char* name;
  const char* file;
  std::string message;
};

class BadPackageFails : public testing::TestWithParam<BadPackage> {};

// No cap is passed, so the default collection_cap applies.
TEST_P(BadPackageFails, WithItsMessage) {
  Opened files(packages / GetParam().file);
  auto collection = read_package(files.input, files.scratch);
  ASSERT_FALSE(collection);
  EXPECT_EQ(collection.error().message, GetParam().message);
}

// The cases cover each stage: the zip container, finding a member, the zstd frame header, the
// database, the col table, and the size stated before inflating.
INSTANTIATE_TEST_SUITE_P(
    Packages, BadPackageFails,
    testing::Values(
        BadPackage{"NotAZip", "not_a_zip.apkg", unreadable_message},
        BadPackage{"NoCollection", "no_collection.apkg",
                   "That file does not contain an Anki collection. Expected one of collection.anki21b, "
                   "collection.anki21, collection.anki2 inside the package."},
        BadPackage{"BadFrameHeader", "bad_frame.apkg",
                   "This package's collection could not be decompressed (Unknown frame descriptor)."},
        BadPackage{"DamagedDatabase", "damaged.apkg", damaged_message},
        BadPackage{"NoColTable", "no_col_table.apkg",
                   "That file's collection could not be read: it has no col table."},
        BadPackage{"StatedSizeAboveCap", "stated_too_large.apkg", too_large_message}),
    [](const auto& info) { return std::string(info.param.name); });

// A stated size above the cap is refused before any byte is inflated, leaving the scratch empty.
TEST(AnkiPackage, StatedSizeAboveCapWritesNothing) {
  Opened files(packages / "stated_too_large.apkg");
  ASSERT_FALSE(read_package(files.input, files.scratch));
  EXPECT_EQ(files.scratch_size(), 0u);
}

// With a 1000-byte cap, both the deflated legacy member and the two-frame zstd member are refused
// while inflating. The scratch never holds more than the cap.
TEST(AnkiPackage, CollectionGrowingPastCapIsRefused) {
  for (const char* name : {"legacy.apkg", "two_frames.apkg"}) {
    Opened files(packages / name);
    auto collection = read_package(files.input, files.scratch, 1000);
    ASSERT_FALSE(collection) << name;
    EXPECT_EQ(collection.error().message, too_large_message) << name;
    EXPECT_LE(files.scratch_size(), 1000u) << name;
  }
}

// Corrupting one byte of the deflated data is reported as an unreadable package, not as a damaged
// collection. The copy is named by process id and removed before any assertion.
TEST(AnkiPackage, CorruptedMemberDataIsUnreadable) {
  std::ifstream in(packages / "legacy.apkg", std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  bytes[200] = static_cast<char>(bytes[200] ^ 0x5A);  // inside the deflated collection
  const fs::path path = fs::temp_directory_path() / ("tessalo-corrupt-" + std::to_string(::getpid()) + ".apkg");
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  auto collection = read(path);
  fs::remove(path);
  ASSERT_FALSE(collection);
  EXPECT_EQ(collection.error().message, unreadable_message);
}

// --- Zstandard streams ---

// Frames made by the zstd command (with checksums) of "hello" and of "world".
const std::vector<std::uint8_t> hello_frame = {0x28, 0xb5, 0x2f, 0xfd, 0x04, 0x58, 0x29, 0x00, 0x00,
                                               0x68, 0x65, 0x6c, 0x6c, 0x6f, 0xa3, 0x6d, 0x9f, 0x88};
const std::vector<std::uint8_t> world_frame = {0x28, 0xb5, 0x2f, 0xfd, 0x04, 0x58, 0x29, 0x00, 0x00,
                                               0x77, 0x6f, 0x72, 0x6c, 0x64, 0xef, 0x51, 0xee, 0x66};

// Concatenates byte vectors to build multi-frame and trailing-garbage inputs.
std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Stream {
  const char* name;
  std::vector<std::uint8_t> input;
  std::uint64_t cap;
  // cap is the byte limit handed to inflate_zstd.
  std::string expected;  // the output, or the error message
};

class ZstdStream : public testing::TestWithParam<Stream> {};

TEST_P(ZstdStream, InflatesOrFailsWithItsMessage) {
  // rest is the unread tail. Each read hands out at most five bytes, so frames must be decoded
  // across many short reads. A read returns 0 once rest is empty.
  std::span<const std::uint8_t> rest(GetParam().input);
  const Reader read = [&](std::span<std::uint8_t> into) -> std::int64_t {
    const std::size_t n = std::min<std::size_t>({into.size(), rest.size(), 5});  // short reads
    std::copy_n(rest.begin(), n, into.begin());
    rest = rest.subspan(n);
    return static_cast<std::int64_t>(n);
  };
  std::string out;
  // The writer only collects output and never reports an error.
  const Writer write = [&](std::span<const std::uint8_t> bytes) -> std::optional<Error> {
    out.append(bytes.begin(), bytes.end());
    return std::nullopt;
  };
  auto total = inflate_zstd(read, write, GetParam().cap);
  if (total) {
    EXPECT_EQ(out, GetParam().expected);
    // The returned total must equal the bytes actually written.
    EXPECT_EQ(*total, out.size());
  } else {
    EXPECT_EQ(total.error().message, GetParam().expected);
  }
}

// The cap is inclusive: hello and world make ten bytes, which pass a cap of ten and fail one of
// nine. A cut or corrupted frame is unreadable. Bytes after a complete frame are read as a new
// frame and fail its header check. Empty input yields empty output, not an error.
INSTANTIATE_TEST_SUITE_P(
    Frames, ZstdStream,
    testing::Values(
        Stream{"Empty", {}, 100, ""},
        Stream{"OneFrame", hello_frame, 100, "hello"},
        Stream{"TwoFrames", joined({hello_frame, world_frame}), 100, "helloworld"},
        Stream{"ExactlyTheCap", joined({hello_frame, world_frame}), 10, "helloworld"},
        Stream{"SecondFrameCrossesTheCap", joined({hello_frame, world_frame}), 9, too_large_message},
        Stream{"CutInsideAFrame", {hello_frame.begin(), hello_frame.end() - 6}, 100, unreadable_message},
        Stream{"BadChecksum", joined({{hello_frame.begin(), hello_frame.end() - 1}, {0}}), 100, unreadable_message},
        Stream{"TrailingGarbage", joined({hello_frame, {1, 2, 3, 4, 5, 6, 7, 8}}), 100,
               "This package's collection could not be decompressed (Unknown frame descriptor)."}),
    [](const auto& info) { return std::string(info.param.name); });

// --- media maps ---

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Keys are taken in string order, and a later key overwrites an earlier one naming the same file.
// A number value becomes its text and null an empty name. Anything but an object fails.
TEST(MediaMap, JsonEntriesMapFileNamesToMembers) {
  EXPECT_EQ(parse_media_map(bytes_of(R"({"0": "a.jpg", "1": "b.mp3"})")),
            (std::map<std::string, std::string>{{"a.jpg", "0"}, {"b.mp3", "1"}}));
  // "9" sorts after "10", so it wins the shared file name; a number value becomes its text.
  EXPECT_EQ(parse_media_map(bytes_of(R"({"9": "same", "10": "same", "2": 5, "3": null})")),
            (std::map<std::string, std::string>{{"same", "9"}, {"5", "2"}, {"", "3"}}));
  EXPECT_FALSE(parse_media_map(bytes_of("[1, 2]")));
  EXPECT_FALSE(parse_media_map(bytes_of("garbage!!!")));
}

TEST(MediaMap, TruncatedProtobufIsUnreadable) {
  // A zstd frame (made by the zstd command) holding the protobuf bytes 0a 05 0a 03 61 62: an
  // entry that claims 5 bytes but has 4.
  const std::vector<std::uint8_t> frame = {0x28, 0xb5, 0x2f, 0xfd, 0x00, 0x58, 0x31, 0x00, 0x00,
                                           0x0a, 0x05, 0x0a, 0x03, 0x61, 0x62};
  EXPECT_FALSE(parse_media_map(frame));
}

// --- ids ---

TEST(AnkiIds, NoteAndCardIdsAreNameBased) {
  // The expected ids are fixed strings, so any change in how ids are derived breaks ids already
  // stored. Adding a user id changes the note id, and each card ordinal, negative ones included,
  // gives its own card id.
  const Uuid plain = note_uuid("guidA", std::nullopt);
  EXPECT_EQ(plain.to_string(), "c532717a-2c5f-5204-ba22-1da2f498cf2a");
  EXPECT_EQ(note_uuid("guidA", "user-1").to_string(), "28700e9a-a861-5ed3-bf19-d188f6a5972e");
  EXPECT_EQ(card_uuid(plain, 0).to_string(), "f2119fd7-b6a9-52a0-9675-7d1ae6649e1c");
  EXPECT_EQ(card_uuid(plain, -1).to_string(), "54f1b2d8-b8e5-5ad3-b6ec-e8282277acd5");
}

// --- the import plan ---

Collection planned_collection() {
  Collection c;
  // Deck 11 has an empty name and deck 12 is "::". g2 and g2dup carry the same note id, so both
  // own card 21. Card 99 and its review belong to a note missing from the package.
  c.decks = {{"Default", 1}, {"Languages::French", 10}, {"", 11}, {"::", 12}, {"Zoology", 9}};
  c.notes = {{"g1", "", {}, 1, 0}, {"g2", "", {}, 2, 0}, {"g2dup", "", {}, 2, 0}, {"lonely", "", {}, 3, 0}};
  // id, note, deck, ord, kind, queue, due, ivl, ease, reps, lapses
  c.cards = {{11, 1, 10, 0, 2, 2, 100, 10, 2.5, 3, 0},
             {12, 1, 10, 1, 0, 0, 0, 0, 2.5, 0, 0},
             {21, 2, 9, 0, 2, 2, 50, 5, 2.5, 1, 0},
             {99, 42, 9, 0, 2, 2, 50, 5, 2.5, 1, 0}};  // its note is not in the package
  c.reviews = {{1, 11, 3, 100}, {2, 11, 4, 100}, {3, 99, 1, 100}};
  return c;
}

TEST(AnkiPlan, CountsWhatTheImportTakes) {
  // Only decks 10 and 9 hold kept cards. Card 99 is dropped with its review, and lonely has no
  // cards. The two review-state kept cards, 11 and 21, give two seeds.
  const AnkiPlan result = plan(planned_collection(), std::nullopt, {});
  EXPECT_EQ(result, (AnkiPlan{.decks = 2, .notesTotal = 4, .cardsTotal = 4, .notesKept = 3, .cardsKept = 3,
                              .notesMatched = 0, .reviews = 2, .seeds = 2, .history = false}));
}

// Card 12 keeps deck 10 counted, so the default deck adds a third.
TEST(AnkiPlan, DefaultDeckCountsOnlyWithACardInIt) {
  Collection c = planned_collection();
  c.cards[0].deck_id = 1;
  EXPECT_EQ(plan(c, std::nullopt, {}).decks, 3u);
}

// existing holds one card id per note, made with or without the user id. A note matches when any
// of its cards is found under either form of its note id; ids made for another user match nothing.
TEST(AnkiPlan, NotesMatchByEitherOfTheirIds) {
  const Collection c = planned_collection();
  for (const bool with_user : {true, false}) {
    std::unordered_set<Uuid> existing;
    for (const Note& note : c.notes) {
      const Uuid id = note_uuid(note.guid, with_user ? std::optional<std::string_view>("u1") : std::nullopt);
      existing.insert(card_uuid(id, note.id == 1 ? 1 : 0));
    }
    // g1 matches through its second card, g2 and g2dup through their first; "lonely" has no cards.
    EXPECT_EQ(plan(c, "u1", existing).notesMatched, 3u) << with_user;
  }
  EXPECT_EQ(plan(c, "u1", {card_uuid(note_uuid("g1", "someone else"), 0)}).notesMatched, 0u);
}

// history replaces seeds entirely, though the cards alone would give two.
TEST(AnkiPlan, HistoryMeansNoSeeds) {
  Collection c = planned_collection();
  c.history = true;
  const AnkiPlan result = plan(c, std::nullopt, {});
  EXPECT_TRUE(result.history);
  EXPECT_EQ(result.seeds, 0u);
}

// plan counts three of the four review rows, leaving out the ease-0 row.
TEST(AnkiPlan, CommentedSchemaPackagePlansItsNotesAndCards) {
  // The legacy fixture's CREATE TABLE texts carry a comment after every column.
  const AnkiPlan result = plan(read_ok("legacy.apkg"), std::nullopt, {});
  EXPECT_EQ(result.notesTotal, 3u);
  EXPECT_EQ(result.cardsTotal, 4u);
  EXPECT_EQ(result.cardsKept, 3u);
  EXPECT_EQ(result.reviews, 3u);
  EXPECT_EQ(result.decks, 2u);  // not the empty default deck, not the nameless one
}

}  // namespace anki_test
}  // namespace tessalo::core::anki
