/*
 * Tests the decode cache behind LocalPictures::image, counted through decodeCount, and pictureURL,
 * which gives a file URL only for a 64-character lowercase hex id. The cache and counter persist
 * from one test to the next, so each test compares counts against a value read at its start rather
 * than against zero. Files go in a fresh temporary folder per test, so their paths cannot already
 * be cached.
 */
#include "pictures/LocalMedia.h"
#include "pictures/LocalPictures.h"
#include "TestPictures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessalo {
namespace {

class LocalPicturesTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  QTemporaryDir folder_;
  // 40x30, so a size check tells this picture apart from the 8x8 one written over it.
  const QByteArray png_ = test::encoded(test::halves({40, 30}, Qt::red, Qt::blue), "PNG");
};

TEST_F(LocalPicturesTest, AFileIsDecodedOnceAndThenServedFromTheCache) {
  const QString path = write(QStringLiteral("a"), png_);
  const int before = LocalPictures::decodeCount();
  EXPECT_EQ(LocalPictures::image(path).size(), QSize(40, 30));
  // Overwritten under the same name, it still shows what was decoded first: names are digests.
  write(QStringLiteral("a"), test::encoded(test::halves({8, 8}, Qt::red, Qt::blue), "PNG"));
  EXPECT_EQ(LocalPictures::image(path).size(), QSize(40, 30));
  EXPECT_EQ(LocalPictures::decodeCount(), before + 1);
}

TEST_F(LocalPicturesTest, AMissingOrUndecodableFileIsTriedAgainOnTheNextCall) {
  const QString path = folder_.filePath(QStringLiteral("later"));
  const int before = LocalPictures::decodeCount();
  EXPECT_TRUE(LocalPictures::image(path).isNull());
  write(QStringLiteral("later"), "not a picture at all");
  EXPECT_TRUE(LocalPictures::image(path).isNull());
  write(QStringLiteral("later"), png_);
  EXPECT_EQ(LocalPictures::image(path).size(), QSize(40, 30));
  // Three decodes, one per call: failed results are not cached, so a file that appears or becomes
  // valid later is picked up.
  EXPECT_EQ(LocalPictures::decodeCount(), before + 3);
}

TEST_F(LocalPicturesTest, OnlyALowerCaseSha256NameGivesAPictureFile) {
  const LocalMedia media{QStringLiteral("/data/Media")};
  const QString good(64, u'a');
  // The URL is the store folder joined with the id.
  EXPECT_EQ(LocalPictures::pictureURL(good, media), QUrl::fromLocalFile(QStringLiteral("/data/Media/") + good));
  // The '../' row is 64 characters long, so only its characters, not its length, get it refused.
  const struct {
    const char* row;
    QString id;
  } refused[] = {
      {"empty", QString()},
      {"63 characters", QString(63, u'a')},
      {"65 characters", QString(65, u'a')},
      {"an upper-case letter", QString(63, u'a') + u'A'},
      {"a letter beyond f", QString(63, u'a') + u'g'},
      {"a path", QStringLiteral("../") + QString(61, u'a')},
  };
  for (const auto& row : refused) EXPECT_FALSE(LocalPictures::pictureURL(row.id, media)) << row.row;
}

}  // namespace
}  // namespace tessalo
