// The AnkiPackage object and ankiExport driven through the C++ interface, the C boundary and the
// shared library, checked against the engine's own reader and the real sqlite3.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "anki.h"
#include "anki_package.h"
#include "export_source.h"
#include "package_tools.h"
#include "engine_error_of.h"
#include "tessalo/engine.h"
#include "build_paths.h"

namespace tessalo {
namespace anki_package_test {

namespace fs = std::filesystem;
using core::testing_tools::sqlite_rows;

// The fixture packages live under the test data root that the build provides.
const fs::path packages = fs::path(tessalo_core_test_data) / "anki";
const fs::path export_source = fs::path(tessalo_core_test_data) / "anki_export" / "collection.json";

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of the test's own, removed afterwards.
class Folder : public testing::Test {
 protected:
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // The suite and test names make the folder unique per test. A '/' from parameterised names
    // would otherwise make nested folders, and the pid keeps concurrent runs of the binary apart.
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name) c = c == '/' ? '-' : c;
    folder_ = fs::temp_directory_path() / ("tessalo-ankipkg-" + std::to_string(::getpid()) + "-" + name);
    // Clears anything left behind by an earlier run that was stopped before TearDown.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The names in the folder, sorted.
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

// The preview of a package read by the engine's own reader, as the application's record.
AnkiPreview core_preview(const fs::path& file, const fs::path& scratch) {
  // On failure, the EXPECT reports the file, and an empty preview is returned, so the caller's
  // comparison fails too.
  auto package = core::AnkiPackage::open(file.string(), scratch.string());
  EXPECT_TRUE(package) << file;
  if (!package) return {};
  const core::api::AnkiPreview p = (*package)->preview();
  // Aggregate initialisation: the order must follow the application AnkiPreview's members.
  return {p.format, p.schema_version, p.decks, p.notes, p.cards, p.reviews, p.seeds, p.history, p.media_files,
          p.media_unreadable};
}

struct GoodPackage {
  const char* name;
  const char* file;
  const char* format;
  bool media_unreadable;
};

// Makes gtest print a parameter by its name rather than its bytes.
void PrintTo(const GoodPackage& row, std::ostream* out) { *out << row.name; }

class GoodPackages : public Folder, public testing::WithParamInterface<GoodPackage> {};

TEST_P(GoodPackages, PreviewAsTheReaderReadsItAndNoScratchFileStays) {
  const fs::path file = packages / GetParam().file;
  const AnkiPackage package = AnkiPackage::open(file.string(), folder_.string());
  const AnkiPreview preview = package.preview();
  EXPECT_EQ(preview.format, GetParam().format);
  EXPECT_EQ(preview.mediaUnreadable, GetParam().media_unreadable);
  // The folder is empty while the package is still open, so the scratch file is gone once the
  // package has been read.
  EXPECT_TRUE(listing().empty());
  EXPECT_EQ(preview, core_preview(file, folder_));
  // A second preview must give the same answer.
  EXPECT_EQ(package.preview(), preview);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GoodPackages,
    testing::Values(GoodPackage{"Legacy", "legacy.apkg", "collection.anki2", false},
                    GoodPackage{"PreferredMember", "anki21_and_anki2.apkg", "collection.anki21", false},
                    GoodPackage{"CollectionPackage", "new_and_legacy.colpkg", "collection.anki21b", false},
                    GoodPackage{"TwoFrames", "two_frames.apkg", "collection.anki21b", false},
                    GoodPackage{"EmptyMedia", "empty_media.apkg", "collection.anki2", false},
                    GoodPackage{"GarbageMedia", "garbage_media.apkg", "collection.anki2", true}),
    [](const auto& info) { return std::string(info.param.name); });

class BadPackages : public Folder, public testing::WithParamInterface<const char*> {};

TEST_P(BadPackages, FailWithTheReadersSentenceAndNoScratchFileStays) {
  const fs::path file = packages / GetParam();
  // The engine's own reader gives the expected sentence, and the binding must raise it as an
  // Import error unchanged.
  auto expected = core::AnkiPackage::open(file.string(), folder_.string());
  ASSERT_FALSE(expected);
  EXPECT_EQ(engine_error_of([&] { AnkiPackage::open(file.string(), folder_.string()); }),
            EngineError::Import(expected.error().text));
  EXPECT_TRUE(listing().empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadPackages,
                         testing::Values("not_a_zip.apkg", "no_collection.apkg", "bad_frame.apkg", "damaged.apkg",
                                         "no_col_table.apkg", "stated_too_large.apkg"),
                         [](const auto& info) {
                           // Turns the file name into the instance name: "not_a_zip.apkg" gives
                           // "notazip".
                           std::string name = fs::path(info.param).stem().string();
                           std::erase(name, '_');
                           return name;
                         });

using PackageOpen = Folder;

TEST_F(PackageOpen, MissingFileCannotBeOpenedAndMakesNoScratchFile) {
  // The operating system's error text is part of the expected sentence.
  EXPECT_EQ(engine_error_of([&] { AnkiPackage::open((folder_ / "gone.apkg").string(), folder_.string()); }),
            EngineError::Import("That file could not be opened (No such file or directory (os error 2))."));
  EXPECT_TRUE(listing().empty());
}

TEST_F(PackageOpen, MissingScratchFolderLeavesNoRoomAndTheInputUntouched) {
  const fs::path input = folder_ / "legacy.apkg";
  // A copy inside the folder lets the test check it afterwards, byte for byte and as the folder's
  // only entry.
  fs::copy_file(packages / "legacy.apkg", input);
  EXPECT_EQ(engine_error_of([&] { AnkiPackage::open(input.string(), (folder_ / "none").string()); }),
            EngineError::Import("There was no room to read that file (No such file or directory (os error 2))."));
  EXPECT_EQ(read_file(input), read_file(packages / "legacy.apkg"));
  EXPECT_EQ(listing(), std::set<std::string>{"legacy.apkg"});
}

TEST_F(PackageOpen, FreedPackageLeavesNothingInTheScratchFolder) {
  {
    AnkiPackage package = AnkiPackage::open((packages / "legacy.apkg").string(), folder_.string());
    // The moved-from package holds no handle; the moved one frees everything at the end of the
    // block.
    AnkiPackage moved = std::move(package);
    EXPECT_EQ(moved.preview().format, "collection.anki2");
  }
  EXPECT_TRUE(listing().empty());
}

// The ids a user's collection gives the cards of a package, made with the free functions.
std::vector<std::string> card_ids_of(const fs::path& file, const fs::path& scratch, const std::string& user) {
  // The free reader works on file descriptors, one for the package and one for a scratch database,
  // which is removed once both files are closed.
  const fs::path copy = scratch / "ids.sqlite";
  core::anki::Collection collection;
  {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    std::FILE* out = std::fopen(copy.c_str(), "w+b");
    auto read = core::anki::read_package(fileno(in), fileno(out));
    std::fclose(in);
    std::fclose(out);
    fs::remove(copy);
    EXPECT_TRUE(read);
    if (read) collection = std::move(*read);
  }
  std::vector<std::string> ids;
  for (const auto& card : collection.cards) {
    for (const auto& note : collection.notes) {
      // Each card's id is built from its note's guid, the user and the card's ord; a card whose
      // note is not found gives no id.
      if (note.id == card.note_id) ids.push_back(ankiCardId(ankiNoteId(note.guid, user), card.ord));
    }
  }
  return ids;
}

std::vector<std::string> upper(std::vector<std::string> ids) {
  for (std::string& id : ids) {
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return ids;
}

TEST_F(PackageOpen, PlanMatchesExistingCardsInEitherCaseAndIgnoresNonIds) {
  const fs::path file = packages / "legacy.apkg";
  const AnkiPackage package = AnkiPackage::open(file.string(), folder_.string());
  const std::vector<std::string> existing = card_ids_of(file, folder_, "user-1");
  ASSERT_FALSE(existing.empty());

  // With no existing ids, the plan is the baseline. Matching ids raise notesMatched; upper-cased
  // ids match the same way; an id that is not one ("abc") changes nothing; and ids made for user-1
  // match nothing for user-2.
  const AnkiPlan fresh = package.plan("user-1", {});
  const AnkiPlan matched = package.plan("user-1", existing);
  EXPECT_GT(matched.notesMatched, fresh.notesMatched);
  EXPECT_EQ(package.plan("user-1", upper(existing)), matched);
  std::vector<std::string> with_junk = existing;
  with_junk.push_back("abc");
  EXPECT_EQ(package.plan("user-1", with_junk), matched);
  EXPECT_EQ(package.plan("user-2", existing), fresh);

  auto core_package = core::AnkiPackage::open(file.string(), folder_.string());
  ASSERT_TRUE(core_package);
  // The engine's own plan for the same input, with its fields in the order of the application
  // AnkiPlan.
  const core::api::AnkiPlan c = (*core_package)->plan("user-1", existing);
  EXPECT_EQ(matched, (AnkiPlan{c.decks, c.notes_total, c.cards_total, c.notes_kept, c.cards_kept, c.notes_matched,
                               c.reviews, c.seeds, c.history}));
  EXPECT_TRUE(listing().empty());
}

TEST_F(PackageOpen, PackagesOpenPreviewAndPlanOnManyThreadsAtOnce) {
  const std::string file = (packages / "new_and_legacy.colpkg").string();
  const AnkiPackage shared = AnkiPackage::open(file, folder_.string());
  const AnkiPreview preview = shared.preview();
  const AnkiPlan plan = shared.plan("user", {});
  std::vector<std::thread> threads;
  // Six threads, each doing five rounds on the shared package, each opening its own package in the
  // same scratch folder; the empty listing afterwards shows that no scratch file stays.
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(shared.preview(), preview);
        EXPECT_EQ(shared.plan("user", {}), plan);
        EXPECT_EQ(AnkiPackage::open(file, folder_.string()).preview(), preview);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(listing().empty());
}

// ---- export -------------------------------------------------------------------------------------

const std::string picture_id = "3f2a" + std::string(60, 'b');
// The bytes begin with the PNG file signature, given with an explicit length.
const std::string picture_bytes = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";

class AnkiExport : public Folder {
 protected:
  void SetUp() override {
    Folder::SetUp();
    media_ = folder_ / "media";
    out_ = folder_ / "out";
    fs::create_directories(media_);
    fs::create_directories(out_);
    write_file(media_ / picture_id, picture_bytes);
    source_ = read_file(export_source);
    // One picture is in the media folder under its digest; the others are missing.
    for (std::size_t at; (at = source_.find("\"m-png\"")) != std::string::npos;) {
      source_.replace(at, 7, "\"" + picture_id + "\"");
    }
  }

  std::set<std::string> out_listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_)) names.insert(entry.path().filename().string());
    return names;
  }

  std::string count(const fs::path& database, const std::string& table) {
    // count(*) comes back as a JSON number, and dump() gives its decimal text, which is compared
    // with std::to_string of the summary.
    return sqlite_rows(database, "select count(*) as n from " + table)[0]["n"].dump();
  }

  fs::path media_;
  fs::path out_;
  std::string source_;
};

TEST_F(AnkiExport, WritesAPackageThatSqliteAndOurReaderRead) {
  const fs::path target = out_ / "deck.apkg";
  const AnkiExportSummary summary = ankiExport(source_, std::nullopt, media_.string(), target.string());
  EXPECT_EQ(out_listing(), std::set<std::string>{"deck.apkg"});
  EXPECT_EQ(summary.media, 1u);
  // Other media in the source has no file in the media folder, so some media must be missing.
  EXPECT_GT(summary.missingMedia, 0u);
  EXPECT_GT(summary.notes, 0u);

  const fs::path database = folder_ / "collection.anki2";
  // The collection member is unzipped and checked by the real sqlite3, then its row counts are
  // compared with the summary.
  ASSERT_TRUE(core::testing_tools::unzip_member(target, "collection.anki2", database));
  EXPECT_EQ(sqlite_rows(database, "pragma integrity_check")[0]["integrity_check"], "ok");
  EXPECT_EQ(count(database, "notes"), std::to_string(summary.notes));
  EXPECT_EQ(count(database, "cards"), std::to_string(summary.cards));
  EXPECT_EQ(count(database, "revlog"), std::to_string(summary.reviews));

  const fs::path scratch = folder_ / "scratch";
  fs::create_directories(scratch);
  // The export read back through the engine's reader must agree with the summary and leave the
  // scratch folder empty.
  const AnkiPreview preview = AnkiPackage::open(target.string(), scratch.string()).preview();
  EXPECT_EQ(preview.notes, summary.notes);
  EXPECT_EQ(preview.cards, summary.cards);
  EXPECT_EQ(preview.mediaFiles, summary.media);
  EXPECT_TRUE(fs::is_empty(scratch));
}

TEST_F(AnkiExport, ReplacesAnExistingFileWhole) {
  const fs::path target = out_ / "deck.apkg";
  write_file(target, "an older export");
  const AnkiExportSummary deck = ankiExport(source_, "deck-fr", media_.string(), target.string());
  // Only deck.apkg remains, so the export leaves no temporary file beside the target.
  EXPECT_EQ(out_listing(), std::set<std::string>{"deck.apkg"});
  EXPECT_NE(read_file(target), "an older export");
  const fs::path scratch = folder_ / "scratch";
  fs::create_directories(scratch);
  EXPECT_EQ(AnkiPackage::open(target.string(), scratch.string()).preview().notes, deck.notes);
}

TEST_F(AnkiExport, SourceThatDoesNotReadFailsBeforeAnyFileIsMade) {
  const std::string broken = "{\"decks\": [";
  // The source reader's own error is the expected Export sentence, and no file may appear in the
  // output folder.
  auto expected = core::Source::from_json(broken);
  ASSERT_FALSE(expected);
  EXPECT_EQ(engine_error_of([&] { ankiExport(broken, std::nullopt, media_.string(), (out_ / "x.apkg").string()); }),
            EngineError::Export(expected.error()));
  EXPECT_TRUE(out_listing().empty());
}

TEST_F(AnkiExport, MissingTargetFolderLeavesNoRoom) {
  EXPECT_EQ(engine_error_of([&] {
              ankiExport(source_, std::nullopt, media_.string(), (out_ / "none" / "x.apkg").string());
            }),
            EngineError::Export("There was no room to write the export (No such file or directory (os error 2))."));
  EXPECT_TRUE(out_listing().empty());
}

TEST_F(AnkiExport, TargetThatCannotBeReplacedIsNotSavedAndLeavesNoScratchFile) {
  const fs::path target = out_ / "taken";
  // The target is a folder that is not empty, so replacing it fails, and the folder and its
  // contents must survive.
  fs::create_directories(target / "inside");
  EXPECT_EQ(engine_error_of([&] { ankiExport(source_, std::nullopt, media_.string(), target.string()); }),
            EngineError::Export("The export could not be saved (Is a directory (os error 21))."));
  EXPECT_EQ(out_listing(), std::set<std::string>{"taken"});
  EXPECT_TRUE(fs::exists(target / "inside"));
}

TEST_F(AnkiExport, BareFileNameWritesIntoTheWorkingFolder) {
  const fs::path before = fs::current_path();
  // A bare name resolves against the working folder; the working folder is restored before the
  // checks.
  fs::current_path(out_);
  const AnkiExportSummary summary = ankiExport(source_, std::nullopt, media_.string(), "bare.apkg");
  fs::current_path(before);
  EXPECT_GT(summary.cards, 0u);
  EXPECT_EQ(out_listing(), std::set<std::string>{"bare.apkg"});
}

}  // namespace anki_package_test
}  // namespace tessalo
