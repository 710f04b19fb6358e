/*
 * Tests the content-addressed media store. store() names the bytes by the lowercase hex SHA-256
 * digest, creates its folder when needed, leaves an existing file of that name untouched, and
 * throws FileError when the folder cannot be made. The fixture roots each store in a fresh
 * temporary directory, so tests never share files. A table of near-miss names checks isDigest.
 */
#include "foundation/DescribedError.h"
#include "pictures/LocalMedia.h"
#include "RowNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessalo {
namespace {

class LocalMediaTest : public ::testing::Test {
 protected:
  // Returns a marker rather than an empty array when the open fails, so a missing file cannot pass
  // for stored empty data.
  QByteArray read(const QString& id) const {
    QFile file(media_.path(id));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir home_;
  // Declared after home_, so the temporary directory already exists when its path is used here;
  // the Tessalo/Media levels do not exist yet, which the folder tests rely on.
  LocalMedia media_{home_.path() + QStringLiteral("/Tessalo/Media")};
};

TEST_F(LocalMediaTest, StoresUnderTheDigestInAFolderItCreates) {
  const QByteArray bytes("a picture's bytes");
  const QString id = media_.store(bytes);
  EXPECT_EQ(id, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
  // The folder holds exactly one file, named by the id.
  EXPECT_EQ(QDir(media_.directory).entryList(QDir::Files), QStringList{id});
  EXPECT_EQ(read(id), bytes);
}

TEST_F(LocalMediaTest, StoringTheSameBytesAgainWritesNothing) {
  const QByteArray bytes("same bytes");
  const QString id = media_.store(bytes);
  // Whatever lies under the name now stays: a stored file is never written over.
  {
    QFile file(media_.path(id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("marker");
  }
  EXPECT_EQ(media_.store(bytes), id);
  EXPECT_EQ(read(id), QByteArray("marker"));
}

TEST_F(LocalMediaTest, EmptyDataIsNamedByTheDigestOfNothing) {
  EXPECT_EQ(media_.store({}), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST_F(LocalMediaTest, FolderThatCannotBeMadeIsAFileError) {
  // A plain file at the parent path makes creating Tessalo/Media fail.
  QFile blocker(home_.path() + QStringLiteral("/Tessalo"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  EXPECT_THROW(media_.store("bytes"), FileError);
  // The failure leaves no media folder behind.
  EXPECT_FALSE(QDir(media_.directory).exists());
}

TEST(LocalMedia, StandardStoreIsTheMediaFolderOfTheDataFolder) {
  EXPECT_TRUE(LocalMedia::standard().directory.endsWith(QStringLiteral("/Tessalo/Media")));
}

using tessalo::test::PrintTo;

struct DigestCase {
  const char* name;
  QString text;
  bool digest;
};

class Digests : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Digests, AreSixtyFourLowerCaseHexDigits) { EXPECT_EQ(LocalMedia::isDigest(GetParam().text), GetParam().digest); }

// Sixty-four characters covering every hex digit; each row changes only the length or the last
// character, so each row breaks one rule.
const QString sixtyFour = QStringLiteral("0123456789abcdef").repeated(4);

INSTANTIATE_TEST_SUITE_P(
    Texts, Digests,
    ::testing::Values(DigestCase{"WellFormed", sixtyFour, true},
                    DigestCase{"SixtyThree", sixtyFour.left(63), false},
                    DigestCase{"SixtyFive", sixtyFour + u'0', false},
                    DigestCase{"UpperCaseLetter", sixtyFour.left(63) + u'F', false},
                    DigestCase{"LetterG", sixtyFour.left(63) + u'g', false},
                    DigestCase{"PathSeparator", sixtyFour.left(63) + u'/', false},
                    DigestCase{"Empty", QString(), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessalo
