/*
 * Tests that pictures named by the digest of their bytes are fetched from a local PictureHost,
 * checked and kept in the media folder. The download helper waits on the coroutine so each test
 * reads in order, and PictureHost counts requests and notes whether any carried credentials. A bad
 * address or name is refused before any request, and a bad body after one request; in neither case
 * is the media folder created.
 */
#include "PictureHost.h"
#include "pictures/PairedMedia.h"
#include "RowNames.h"
#include "ServerFixture.h"
#include "StorageFixture.h"

#include <QCoro/QCoroTask>

namespace tessalo {
namespace {

using test::digest;
using test::PictureHost;

class PairedMediaTest : public test::StorageTest {
 protected:
  bool download(const QUrl& url, const QString& blob) {
    // Blocks until the download coroutine finishes and returns its result.
    return QCoro::waitFor(PairedMedia::download(url, blob, storage_));
  }
  QString stored(const QString& blob) const { return PairedMedia::directory(storage_) + u'/' + blob; }

  PictureHost host_;
};

TEST_F(PairedMediaTest, PictureIsFetchedOnceWithoutCredentialsAndKeptForTheUser) {
  const QByteArray picture = "\x89PNG not really, but bytes";
  const QString name = digest(picture);
  // The host serves bodies by blob name, so the picture is found at /media/<digest>.
  host_.bodies[name.toStdString()] = picture.toStdString();

  ASSERT_TRUE(download(host_.url(QStringLiteral("/media/") + name), name));
  QFile file(stored(name));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), picture);
  EXPECT_TRUE(ownerOnly(stored(name)));
  EXPECT_FALSE(host_.sawCredentials);

  // Already here: no second request.
  EXPECT_TRUE(download(host_.url(QStringLiteral("/media/") + name), name));
  EXPECT_EQ(host_.requests, 1);
}

struct RefusedCase {
  const char* name;
  std::string body;      // served under the blob's name; "<missing>" serves nothing
  const char* path;      // "" serves at /media/<blob>
  const char* blob;      // "" is the digest of the body
  int expectedRequests;
  friend void PrintTo(const RefusedCase& row, std::ostream* out) { *out << row.name; }
};

class RefusedDownload : public PairedMediaTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDownload, ReturnsFalseAndStoresNothing) {
  RefusedCase row = GetParam();
  // One byte over sizeLimit; its digest is taken from these bytes, so only the size can fail.
  if (row.body == "<too large>") row.body.assign(PairedMedia::sizeLimit + 1, 'x');
  const QString blob = *row.blob ? QString::fromUtf8(row.blob) : digest(QByteArray::fromStdString(row.body));
  if (row.body != "<missing>") host_.bodies[blob.toStdString()] = row.body;
  const QString path = QString::fromUtf8(row.path);
  // A row path holding "://" is the whole address, an empty one means /media/<blob> on the host,
  // and any other is a path on the host.
  const QUrl url = path.contains(QStringLiteral("://")) ? QUrl(path)
                   : path.isEmpty()                     ? host_.url(QStringLiteral("/media/") + blob)
                                                        : host_.url(path);

  EXPECT_FALSE(download(url, blob));
  // Zero requests means the address or name was refused before the network; one means the host
  // answered and the body was refused. Either way the media folder must not exist.
  EXPECT_FALSE(QDir(PairedMedia::directory(storage_)).exists());
  EXPECT_EQ(host_.requests, row.expectedRequests);
}

const std::string kPicture = "picture bytes";
const std::string kOtherName = "0000000000000000000000000000000000000000000000000000000000000000";

// UpperCaseName is refused here even though PairedMedia::blob lowers an uppercase name taken from
// a URL, so download takes only the lowered form.
INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedDownload,
    ::testing::Values(
        RefusedCase{"NotFound", "<missing>", "", "", 1},
        RefusedCase{"BytesWithAnotherDigest", kPicture, "", kOtherName.c_str(), 1},
        RefusedCase{"EmptyBody", "", "", "", 1},
        RefusedCase{"LargerThanTheLimit", "<too large>", "", "", 1},
        RefusedCase{"FileAddress", kPicture, "file:///etc/passwd", "", 0},
        RefusedCase{"OtherScheme", kPicture, "ftp://127.0.0.1/media/x", "", 0},
        RefusedCase{"NameThatIsAPath", kPicture, "", "../../../../tmp/escaped", 0},
        RefusedCase{"UpperCaseName", kPicture, "",
                    "ABCDEF0000000000000000000000000000000000000000000000000000000000", 0}),
    test::rowName<RefusedCase>);

using tessalo::test::PrintTo;

// A picture may live on a storage host elsewhere: the download carries no credentials, so it
// follows the redirect there, with the same checks as at home.
struct RedirectCase {
  const char* name;
  std::string body;  // served by the other host; "<too large>" is one byte over the limit
  const char* blob;  // "" is the digest of the body
  bool kept;
};

class RedirectedDownload : public PairedMediaTest, public ::testing::WithParamInterface<RedirectCase> {
 protected:
  PictureHost elsewhere_;
};

TEST_P(RedirectedDownload, FollowsToAnotherHostWithoutCredentials) {
  RedirectCase row = GetParam();
  if (row.body == "<too large>") row.body.assign(PairedMedia::sizeLimit + 1, 'x');
  const QString blob = *row.blob ? QString::fromUtf8(row.blob) : digest(QByteArray::fromStdString(row.body));
  elsewhere_.bodies[blob.toStdString()] = row.body;
  // Points host_ at the other host's /media/ address, so a request for /moved/<blob> ends up
  // there.
  host_.redirectTo = elsewhere_.url(QStringLiteral("/media/")).toString().toStdString();

  EXPECT_EQ(download(host_.url(QStringLiteral("/moved/") + blob), blob), row.kept);
  // The other host sees one request whether or not the picture is kept, so the digest and size
  // checks run on the redirected body just as at home.
  EXPECT_EQ(elsewhere_.requests, 1);
  EXPECT_FALSE(elsewhere_.sawCredentials);
  EXPECT_EQ(QFile::exists(stored(blob)), row.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RedirectedDownload,
    ::testing::Values(RedirectCase{"Kept", kPicture, "", true},
                      RedirectCase{"BytesWithAnotherDigest", kPicture, kOtherName.c_str(), false},
                      RedirectCase{"LargerThanTheLimit", "<too large>", "", false}),
    test::rowName<RedirectCase>);

struct BlobCase {
  const char* name;
  const char* url;
  const char* blob;  // "" for none
  friend void PrintTo(const BlobCase& row, std::ostream* out) { *out << row.name; }
};

class BlobName : public ::testing::TestWithParam<BlobCase> {};

// PairedMedia::blob takes the last non-empty path component, ignoring the query, and accepts it
// only when it is exactly 64 hex digits, returned in lower case.
TEST_P(BlobName, IsTheLastComponentWhenItIs64HexDigits) {
  const auto blob = PairedMedia::blob(QUrl(QString::fromUtf8(GetParam().url)));
  if (*GetParam().blob) {
    EXPECT_EQ(blob, QString::fromUtf8(GetParam().blob));
  } else {
    // gtest streams the message only when the expectation fails, so the value is dereferenced only
    // when it is set.
    EXPECT_FALSE(blob) << blob->toStdString();
  }
}

// Adjacent string literals join, so each address in the rows below is built from one of these
// names.
#define HEX64 "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
#define HEX64_UPPER "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"

// The last two rows show that trailing slashes are skipped but no earlier folder is tried:
// m/<hex>/ gives the hex name, while <hex>/m// gives none.
INSTANTIATE_TEST_SUITE_P(
    Addresses, BlobName,
    ::testing::Values(BlobCase{"LowerCase", "https://a.example/media/" HEX64, HEX64},
                      BlobCase{"UpperCaseIsLowered", "https://a.example/media/" HEX64_UPPER, HEX64},
                      BlobCase{"QueryIsNotPartOfIt", "https://a.example/media/" HEX64 "?size=2", HEX64},
                      BlobCase{"Short", "https://a.example/media/" HEX64 "x", ""},
                      BlobCase{"OneShort", "https://a.example/m/123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", ""},
                      BlobCase{"OneLong", "https://a.example/m/0" HEX64, ""},
                      BlobCase{"NotHex", "https://a.example/m/g123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", ""},
                      BlobCase{"Extension", "https://a.example/m/" HEX64 ".png", ""},
                      BlobCase{"TrailingSlashNamesTheLastFolder", "https://a.example/m/" HEX64 "/", HEX64},
                      BlobCase{"TrailingSlashesAfterANonHexFolder", "https://a.example/" HEX64 "/m//", ""}),
    test::rowName<BlobCase>);

}  // namespace
}  // namespace tessalo
