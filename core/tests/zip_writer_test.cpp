/*
 * Writes archives with ZipWriter into a temporary file and checks them with outside readers from
 * package_tools: an unzip test, a Python listing of each member, and an extraction. bytes_of turns
 * a string into the Source that add pulls bytes from. The fixture gives each test a fresh folder
 * and an open file. Tests that read the archive back call close() after finish(), so every byte
 * reaches the disk first.
 */
#include "zip_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "package_tools.h"

namespace tessalo::core {
namespace zip_writer_test {

using testing_tools::python_zip_listing;
using testing_tools::unzip_test_passes;

// The lambda keeps its own copy of the text and a read position, so each call fills the span from
// where the last one stopped: 5 bytes read through 4-byte spans give 4, then 1, then 0 for every
// later call.
ZipWriter::Source bytes_of(const std::string& text) {
  return [text, at = std::size_t{0}](std::span<std::uint8_t> into) mutable -> Expected<std::size_t, std::string> {
    const std::size_t count = std::min(into.size(), text.size() - at);
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), count, into.begin());
    at += count;
    return count;
  };
}

class ZipWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_tools::fresh_test_folder("tessalo-zip");
    path_ = folder_ / "test.zip";
    file_ = std::fopen(path_.c_str(), "w+b");
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override {
    if (file_) std::fclose(file_);
    std::filesystem::remove_all(folder_);
  }
  // Nulling file_ keeps TearDown from closing the same file a second time.
  void close() {
    std::fclose(file_);
    file_ = nullptr;
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

TEST_F(ZipWriterTest, MembersKeepTheirOrderMethodsAndDateForStandardReaders) {
  std::mt19937 random(7);
  std::string noise(70'000, '\0');  // more than one copy chunk, and incompressible
  for (char& c : noise) c = static_cast<char>(random());
  std::string text;
  for (int i = 0; i < 20'000; ++i) text += "line " + std::to_string(i) + "\n";

  ZipWriter zip(file_);
  ASSERT_EQ(zip.add("collection.anki2", ZipWriter::Method::deflate, bytes_of(text)), std::nullopt);
  ASSERT_EQ(zip.add("0", ZipWriter::Method::stored, bytes_of(noise)), std::nullopt);
  // Empty members under both methods must still be listed, with size 0 and empty contents.
  ASSERT_EQ(zip.add("1", ZipWriter::Method::stored, bytes_of("")), std::nullopt);
  ASSERT_EQ(zip.add("media", ZipWriter::Method::deflate, bytes_of("")), std::nullopt);
  ASSERT_EQ(zip.finish(), std::nullopt);
  close();

  EXPECT_TRUE(unzip_test_passes(path_));
  const nlohmann::json listing = python_zip_listing(path_);
  ASSERT_FALSE(listing.is_null());
  EXPECT_TRUE(listing["bad"].is_null());
  // 1980-01-01 at midnight is the earliest date a ZIP header can record.
  const nlohmann::json date = {1980, 1, 1, 0, 0, 0};
  // In the ZIP format, method 8 is deflate and method 0 is stored; the members must appear in the
  // order they were added.
  EXPECT_EQ(listing["members"], (nlohmann::json{{"collection.anki2", 8, date, text.size(), 0, 0},
                                                {"0", 0, date, noise.size(), 0, 0},
                                                {"1", 0, date, 0, 0, 0},
                                                {"media", 8, date, 0, 0, 0}}));
  EXPECT_EQ(listing["contents"]["media"], "");
  EXPECT_EQ(listing["contents"]["1"], "");

  std::filesystem::path out = folder_ / "out";
  ASSERT_TRUE(testing_tools::unzip_member(path_, "collection.anki2", out));
  std::ifstream in(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(ZipWriterTest, EmptyArchiveIsValid) {
  ZipWriter zip(file_);
  ASSERT_EQ(zip.finish(), std::nullopt);
  close();
  // 22 bytes is a lone end-of-central-directory record with no comment.
  EXPECT_EQ(std::filesystem::file_size(path_), 22u);
  EXPECT_EQ(python_zip_listing(path_)["members"], nlohmann::json::array());
}

// An archive that would need ZIP64 is refused; the limits are lowered so the test stays small.
TEST_F(ZipWriterTest, MoreMembersThanThePlainFormatHoldsAreRefused) {
  // The third argument lowers the member limit to 2, so the third add is refused, while the
  // message still names the format's own limit.
  ZipWriter zip(file_, zip_format::max_offset, 2);
  ASSERT_EQ(zip.add("0", ZipWriter::Method::stored, bytes_of("a")), std::nullopt);
  ASSERT_EQ(zip.add("1", ZipWriter::Method::stored, bytes_of("b")), std::nullopt);
  EXPECT_EQ(zip.add("2", ZipWriter::Method::stored, bytes_of("c")),
            "the package would hold more than 65,534 files, more than a ZIP archive without ZIP64 holds");
}

TEST_F(ZipWriterTest, MoreBytesThanThePlainFormatHoldsAreRefused) {
  // With a byte limit of 1000, 500 bytes of data and their headers fit, and 600 more would pass
  // the limit.
  ZipWriter zip(file_, 1000);
  ASSERT_EQ(zip.add("small", ZipWriter::Method::stored, bytes_of(std::string(500, 'x'))), std::nullopt);
  EXPECT_EQ(zip.add("large", ZipWriter::Method::stored, bytes_of(std::string(600, 'y'))),
            "the package would be larger than 4 GiB, more than a ZIP archive without ZIP64 holds");
}

TEST_F(ZipWriterTest, ASourceThatFailsFailsTheMember) {
  ZipWriter zip(file_);
  auto failing = [](std::span<std::uint8_t>) -> Expected<std::size_t, std::string> {
    return Unexpected(std::string("the disk went away"));
  };
  EXPECT_EQ(zip.add("0", ZipWriter::Method::stored, failing), "the disk went away");
  EXPECT_EQ(zip.add("1", ZipWriter::Method::deflate, failing), "the disk went away");
}

TEST(ZipWriter, AFullDiskIsAFailure) {
  // On Linux /dev/full opens for writing, but every write to it fails as if the disk were full.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  {
    ZipWriter zip(full);
    auto added = zip.add("0", ZipWriter::Method::stored, bytes_of(std::string(100'000, 'z')));
    ASSERT_TRUE(added.has_value());
    // rfind from position 0 checks that the message starts with this text.
    EXPECT_EQ(added->rfind("could not write the archive", 0), 0u) << *added;
  }
  std::fclose(full);
}

}  // namespace zip_writer_test
}  // namespace tessalo::core
