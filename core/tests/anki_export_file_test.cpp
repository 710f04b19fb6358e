/*
 * Tests the media folder reader and the scratch file helper against a real temporary folder. Each
 * test writes files with put and then opens ids through MediaFolder, which is expected to give a
 * stream only for a regular file named by exactly 64 lowercase hex characters; read_all drains
 * that stream in small chunks. The last test checks that ScratchFile creates its file exclusively
 * and removes it when the object goes out of scope.
 */
#include "anki_export_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scratch_file.h"

namespace tessalo::core {
namespace anki_export_file_test {

namespace fs = std::filesystem;

class MediaFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and separate tests from sharing a
    // folder, and removing it first clears whatever an earlier run left behind.
    folder_ = fs::temp_directory_path() /
              ("tessalo-media-folder-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "sub");
  }
  void TearDown() override { fs::remove_all(folder_); }

  void put(const std::string& name, const std::string& bytes) { std::ofstream(folder_ / name, std::ios::binary) << bytes; }

  std::string read_all(MediaStream& stream) {
    std::string bytes;
    // Three bytes per read forces several calls on any longer file, so a reader that handed back
    // only its first chunk would fail the comparison.
    std::uint8_t chunk[3];
    for (;;) {
      auto got = stream.read(chunk);
      EXPECT_TRUE(got);
      // Stops on a read error as well as at end of file, so a failing stream cannot loop forever.
      if (!got || *got == 0) return bytes;
      bytes.append(reinterpret_cast<const char*>(chunk), *got);
    }
  }

  fs::path folder_;
};

// Sixteen hex digits plus 48 'e's give the 64 lowercase hex characters a picture name must have.
const std::string digest = "0123456789abcdef" + std::string(48, 'e');

TEST_F(MediaFolderTest, PictureNamedByItsDigestIsReadWhole) {
  put(digest, "picture bytes");
  MediaFolder media(folder_.string());
  auto stream = media.open(digest);
  ASSERT_TRUE(stream);
  EXPECT_EQ(read_all(*stream), "picture bytes");
  EXPECT_FALSE(media.open(std::string(64, 'a')));
}

TEST_F(MediaFolderTest, IdsOfAnyOtherFormAreRefusedEvenWhenTheFileExists) {
  const std::string upper = "0123456789ABCDEF" + std::string(48, 'E');
  // "sub/" plus 60 characters is also 64 characters long, so only the slash makes this id invalid.
  const std::string nested = "sub/" + digest.substr(4);
  put(upper, "x");
  put(digest.substr(1), "x");
  put(digest + "0", "x");
  put(nested, "x");
  MediaFolder media(folder_.string());
  for (const std::string& id : {upper, digest.substr(1), digest + "0", nested}) {
    EXPECT_FALSE(media.open(id)) << id;
  }
}

TEST_F(MediaFolderTest, AFolderOrPipeUnderAPictureNameIsNotAPicture) {
  fs::create_directories(folder_ / digest);
  const std::string pipe_name = std::string(64, 'f');
  ASSERT_EQ(::mkfifo((folder_ / pipe_name).c_str(), 0600), 0);
  MediaFolder media(folder_.string());
  EXPECT_FALSE(media.open(digest));
  EXPECT_FALSE(media.open(pipe_name));
}

TEST_F(MediaFolderTest, ScratchFileIsCreatedNewAndRemovedWhenItGoes) {
  const fs::path path = folder_ / "scratch";
  {
    auto scratch = ScratchFile::create(path);
    ASSERT_TRUE(scratch);
    EXPECT_TRUE(fs::exists(path));
    auto again = ScratchFile::create(path);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), EEXIST);
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace anki_export_file_test
}  // namespace tessalo::core
