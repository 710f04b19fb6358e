// Pictures, recorded words, reports and fixes through the store, and the export of packages.
#include "pictures/PairedMedia.h"
#include "pictures/PictureIntake.h"
#include "StoreFixture.h"
#include "TestPictures.h"

#include "PictureHost.h"
#include "RowNames.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace tessalo::test {
namespace {

class MediaTest : public StoreTest {
 protected:
  // Builds an address under /media/ on the local picture host, as a std::string so it can go
  // straight into the collection's JSON.
  static std::string hostUrl(const PictureHost& host, const QString& name) {
    return host.url(QStringLiteral("/media/") + name).toString().toStdString();
  }
  // The signed-in collection's cards point at these addresses.
  void pictureCards(const std::vector<std::string>& addresses) {
    // Card ids are a fixed prefix plus the index, read before the increment, while ordinal takes
    // the incremented value: the first address gives an id ending in 0 and ordinal 1, the second
    // an id ending in 1 and ordinal 2.
    nlohmann::json cards = nlohmann::json::array();
    int n = 0;
    for (const auto& address : addresses) {
      // The picture and the word audio carry the same address, so a test can check that both
      // follow the same rule.
      cards.push_back({{"id", "6a4b7f93-5c94-4d13-8e5f-00000000000" + std::to_string(n)}, {"deck_id", kDeck.toStdString()},
                       {"ordinal", ++n}, {"note_type", "image_occlusion"}, {"tags", ""}, {"image_url", address},
                       {"word_audio", {{"side", "front"}, {"text", "w"}, {"url", address}}}});
    }
    // Replaces the whole collection the fake service holds for kEmail; a store signed in
    // afterwards loads these cards.
    service.setCollection(kEmail, {{"config", {{"desired_retention", 0.9}, {"day_start_offset_min", 240}}},
                                   {"decks", {{{"id", kDeck.toStdString()}, {"name", "Verbs"}}}},
                                   {"cards", cards},
                                   {"seeds", nlohmann::json::array()}});
  }
  // QList::value gives a default-constructed card when the index is past the end, instead of
  // failing.
  Server::Card cardAt(const Store& store, int index) { return store.cards().values().value(index); }
};

// The three cards point at one picture: by its exact digest name, by that name in upper case, and
// by its first 63 characters.
TEST_F(MediaTest, PicturesAreFetchedOnceAheadOfStudyAndThenShownFromDisk) {
  PictureHost host;
  const QByteArray bytes = encoded(halves(QSize(8, 4), Qt::red, Qt::blue), "PNG");
  const QString name = digest(bytes);
  // The host serves the picture under its own digest, so the downloaded bytes match the name they
  // are kept under.
  host.bodies[name.toStdString()] = bytes.toStdString();
  // The upper-case name resolves to the same kept file as the exact one. The 63-character name
  // gets no download and stays a web address.
  pictureCards({hostUrl(host, name), hostUrl(host, name.toUpper()), hostUrl(host, name.left(63))});
  auto store = signedInStore();
  // Loading fetches the pictures ahead of study without being asked.
  waitUntil([&] { return !store->prefetching(); });
  // One request in all: the upper-case name reuses the first download.
  EXPECT_EQ(host.requests.load(), 1) << "one download for one picture, none for a short name";
  EXPECT_EQ(lastDetail(QStringLiteral("pictures.kept")), QStringLiteral("1 new, 1 in this collection"));
  EXPECT_TRUE(store->imageURL(cardAt(*store, 0))->isLocalFile());
  EXPECT_TRUE(store->imageURL(cardAt(*store, 1))->isLocalFile());
  EXPECT_FALSE(store->imageURL(cardAt(*store, 2))->isLocalFile());

  // Without the file on disk the card gets the web address, and the next run fetches it again.
  QFile::remove(PairedMedia::directory(storage_) + u'/' + name);
  const auto web = store->imageURL(cardAt(*store, 0));
  ASSERT_TRUE(web.has_value());
  EXPECT_EQ(web->scheme(), QStringLiteral("http"));
  await(store->prefetchPictures());
  EXPECT_EQ(host.requests.load(), 2);
  EXPECT_TRUE(store->imageURL(cardAt(*store, 0))->isLocalFile());
  EXPECT_FALSE(store->prefetching());

  // A third prefetch finds every picture on disk, so the recorder's event count must not grow.
  const auto events = recorder_.events().size();
  await(store->prefetchPictures());
  EXPECT_EQ(recorder_.events().size(), events) << "nothing new, nothing recorded";
}

TEST_F(MediaTest, OnlyWebAddressesAreFollowed) {
  // A file: address and an ftp: address are refused; the path-only address is followed.
  pictureCards({"file:///etc/passwd", "/api/v1/media/x", "ftp://example.com/a"});
  auto store = signedInStore();
  QMap<QString, bool> followed;
  for (const auto& card : store->cards()) {
    followed.insert(*card.image_url, store->imageURL(card).has_value());
    // Word audio shares each card's address, so its URL must exist exactly when the picture's
    // does.
    EXPECT_EQ(store->wordAudioURL(card).has_value(), followed.value(*card.image_url));
  }
  EXPECT_EQ(followed, (QMap<QString, bool>{{QStringLiteral("file:///etc/passwd"), false},
                                           {QStringLiteral("/api/v1/media/x"), true},
                                           {QStringLiteral("ftp://example.com/a"), false}}));
}

TEST_F(MediaTest, DeckAddressCarriesTheIdAsOneSegment) {
  auto store = signedInStore();
  // The id holds a slash, dots, a space and a question mark. Each must be percent-encoded (%2F,
  // %20, %3F), so the id stays one path segment and cannot climb the path or start a query.
  const Server::Deck deck{QStringLiteral("a/../b c?"), QStringLiteral("x"), {}, {}, {}, {}, {}};
  const auto url = store->webURL(deck);
  ASSERT_TRUE(url.has_value());
  EXPECT_TRUE(url->toString(QUrl::FullyEncoded).endsWith(QStringLiteral("/decks/a%2F..%2Fb%20c%3F"))) << url->toString().toStdString();
  // Signed out, there is no web address for a deck.
  store->signOut();
  EXPECT_FALSE(store->webURL(deck).has_value());
}

TEST_F(MediaTest, LocalPicturesAreKeptByDigestAndNamedOnlyByAValidOne) {
  // A store that is not signed in keeps pictures on this computer.
  auto store = makeStore();
  const QByteArray png = encoded(halves(QSize(40, 30), Qt::red, Qt::blue), "PNG");
  const auto kept = await(store->keepPicture(png));
  // The kept picture is named by the digest of its bytes. Its ratio is height over width, 30 / 40
  // = 0.75.
  EXPECT_EQ(kept.mediaID, digest(png));
  EXPECT_DOUBLE_EQ(kept.ratio, 0.75);
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("Media/")) + kept.mediaID));

  Server::Card card;
  card.media_id = kept.mediaID;
  EXPECT_EQ(store->imageURL(card), QUrl::fromLocalFile(path(QStringLiteral("Media/")) + kept.mediaID));
  // A media id in upper case names no kept picture, so the card gets no URL at all.
  card.media_id = kept.mediaID.toUpper();
  EXPECT_FALSE(store->imageURL(card).has_value());

  // Bytes that do not decode as a picture are refused with PictureIntake::Refusal. A local
  // collection also reports that it takes no fixes.
  EXPECT_THROW(await(store->keepPicture(QByteArray("not a picture at all"))), PictureIntake::Refusal);
  EXPECT_FALSE(store->canFix());
}

TEST_F(MediaTest, SignedInPicturesAreRefusedAndReportsAndFixesReachTheService) {
  // can_fix in the collection is what makes the signed-in store offer fixes.
  service.setCollection(kEmail, {{"config", {{"desired_retention", 0.9}, {"day_start_offset_min", 240}}},
                                 {"decks", {{{"id", kDeck.toStdString()}, {"name", "Verbs"}}}},
                                 {"cards", {{{"id", kCards[0].toStdString()}, {"deck_id", kDeck.toStdString()},
                                             {"ordinal", 1}, {"note_type", "basic"}, {"tags", ""}}}},
                                 {"seeds", nlohmann::json::array()},
                                 {"can_fix", true}});
  auto store = signedInStore();
  EXPECT_TRUE(store->canFix());
  // A synced collection refuses keepPicture with a Server::Failure whose description tells the
  // user where cards are made.
  try {
    await(store->keepPicture(encoded(halves(QSize(4, 4), Qt::red, Qt::blue), "PNG")));
    FAIL() << "a synced collection takes no pictures here";
  } catch (const Server::Failure& failure) {
    EXPECT_EQ(failure.description(), QStringLiteral("Cards in a synced collection are made on the web."));
  }
  // A report reaches the service and is recorded as "card <id>".
  const auto report = await(store->report(*store->card(kCards[0]), QStringLiteral("typo")));
  EXPECT_EQ(report.message, QStringLiteral("typo"));
  EXPECT_EQ(lastDetail(QStringLiteral("report.sent")), QStringLiteral("card ") + kCards[0]);

  const std::string note = "7b5c8a04-6d05-4e24-9f60-000000000001";
  // Seeds the note's fields at the service, so noteFields has something to read back before the
  // fix overwrites "front".
  service.setNoteFields(kEmail, note, {{"front", "Haus"}});
  EXPECT_EQ(await(store->noteFields(qs(note))).value(QStringLiteral("front")), QStringLiteral("Haus"));
  await(store->fix(qs(note), QStringLiteral("front"), QStringLiteral("das Haus")));
  EXPECT_EQ(service.noteFields(kEmail, note).at("front"), "das Haus");
  EXPECT_EQ(lastDetail(QStringLiteral("fix.saved")), QStringLiteral("note ") + qs(note) + QStringLiteral(" front"));
}

// ---- export

// Exports go to the system's temporary folder, which other programs share: each test gives it
// a folder of its own, so what it finds there is what it made.
class ExportTest : public StoreTest {
 protected:
  // Exports follow TMPDIR, so the test points it at a folder inside its own home. The previous
  // value and whether TMPDIR was set at all are saved first, so TearDown can tell an unset
  // variable from an empty one.
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(temporary()));
    previousTemp_ = qgetenv("TMPDIR");
    hadTemp_ = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", temporary().toUtf8());
  }
  // Puts TMPDIR back as it was, or unsets it if it was unset, before the base fixture tears down
  // its home.
  void TearDown() override {
    if (hadTemp_) {
      qputenv("TMPDIR", previousTemp_);
    } else {
      qunsetenv("TMPDIR");
    }
    StoreTest::TearDown();
  }
  QString temporary() const { return home_.filePath(QStringLiteral("temporary")); }

 private:
  // Saved TMPDIR value, restored only when hadTemp_ is true.
  QByteArray previousTemp_;
  bool hadTemp_ = false;
};

// A whole export is named Tessalo.apkg and a one-deck export is named after its deck. Each lands
// in a scratch folder of its own, named "Tessalo Export ...", directly under the temporary folder.
TEST_F(ExportTest, LocalCollectionIsWrittenByTheEngineIntoAScratchFolderOfItsOwn) {
  auto store = makeStore();
  const auto deck = *store->addDeck(QStringLiteral("Cities"), std::nullopt);
  store->saveCloze(deck.id, QStringLiteral("{{c1::Bonn}}"), std::nullopt, {});
  const QString everything = await(store->exportFile(std::nullopt));
  const QString one = await(store->exportFile(deck));
  EXPECT_EQ(QFileInfo(everything).fileName(), QStringLiteral("Tessalo.apkg"));
  EXPECT_EQ(QFileInfo(one).fileName(), QStringLiteral("Cities.apkg"));
  EXPECT_NE(QFileInfo(everything).absolutePath(), QFileInfo(one).absolutePath());
  EXPECT_EQ(QFileInfo(QFileInfo(everything).absolutePath()).absolutePath(), temporary());
  EXPECT_TRUE(QFileInfo(everything).absolutePath().contains(QStringLiteral("/Tessalo Export ")));
  EXPECT_GT(QFileInfo(everything).size(), 0);
  // The detail counts what the package holds: the deck, the cloze note and its one card, no
  // answers and no pictures.
  EXPECT_EQ(lastDetail(QStringLiteral("export.written")),
            QStringLiteral("deck ") + deck.id + QStringLiteral(" on this device: 1 decks, 1 notes, 1 cards, 0 answers, 0 pictures"));
  // Discarding a package removes its scratch folder along with it.
  Store::discardExport(everything);
  Store::discardExport(one);
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(everything).absolutePath()));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(one).absolutePath()));
}

TEST_F(ExportTest, ScratchFolderIsTheUsersOnly) {
  auto store = makeStore();
  // Under umask 022 a new folder would normally grant read and execute to group and others. The
  // umask is put back right after the export so later code is not affected.
  const mode_t usual = ::umask(022);
  const QString package = await(store->exportFile(std::nullopt));
  ::umask(usual);
  const QString folder = QFileInfo(package).absolutePath();
  // Qt reports both the owner bits and the current user's bits. With the user bits masked off,
  // exactly rwx for the owner must remain, and no group or other bits.
  EXPECT_EQ(QFile::permissions(folder) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  Store::discardExport(package);
}

// A package outside a scratch folder is left where it is, so discardExport removes only what an
// export made.
TEST_F(ExportTest, DiscardLeavesFoldersItDidNotMake) {
  const QString folder = home_.filePath(QStringLiteral("mine"));
  QDir().mkpath(folder);
  QFile file(folder + QStringLiteral("/Tessalo.apkg"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  Store::discardExport(file.fileName());
  EXPECT_TRUE(QFileInfo::exists(file.fileName()));
}

TEST_F(ExportTest, SignedInExportIsDownloadedAndAnUnreachableServiceLeavesNothing) {
  service.setExport("package bytes");
  auto store = signedInStore();
  const QString package = await(store->exportFile(std::nullopt));
  // The package is not under the store's data folder, which is why reading it through the
  // fixture's read() finds nothing.
  EXPECT_EQ(read(package).size(), 0) << "outside the data folder";
  QFile file(package);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("package bytes"));
  // 13 is the length of "package bytes": 7 letters, a space and 5 letters.
  EXPECT_EQ(lastDetail(QStringLiteral("export.downloaded")),
            QStringLiteral("everything from 127.0.0.1: 13 bytes"));
  Store::discardExport(package);

  // Cutting off the export download must end in the "unreachable" sentence and leave the temporary
  // folder empty.
  service.inject({.path = "/api/v1/export.apkg", .drop = true});
  try {
    await(store->exportFile(std::nullopt));
    FAIL() << "the download was cut off";
  } catch (const std::exception& error) {
    EXPECT_TRUE(Store::exportFailure(error).startsWith(QStringLiteral("Exporting a synced collection downloads it")))
        << Store::exportFailure(error).toStdString();
  }
  EXPECT_TRUE(lastDetail(QStringLiteral("export.failed")).startsWith(QStringLiteral("everything: ")));
  EXPECT_EQ(QDir(temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
      << "the cut-off download leaves no folder behind";
}

using tessalo::test::PrintTo;

// name gives the test case its name, raise throws the failure under test, and sentence is the text
// exportFailure must give for it.
struct FailureRow {
  const char* name;
  std::function<void()> raise;
  QString sentence;
};

class ExportFailureTest : public ::testing::TestWithParam<FailureRow> {};

TEST_P(ExportFailureTest, EachFailureHasItsSentence) {
  try {
    GetParam().raise();
  } catch (const std::exception& error) {
    EXPECT_EQ(Store::exportFailure(error), GetParam().sentence);
  }
}

// An engine error and a refusal pass their own text through, while a transport failure and a lost
// pairing get sentences that tell the user what to do.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExportFailureTest,
    ::testing::Values(
        FailureRow{"engine", [] { throw EngineError::Export("The package could not be written (disk full)."); },
                   QStringLiteral("The package could not be written (disk full).")},
        FailureRow{"unreachable", [] { throw Server::Failure::transport(QStringLiteral("down")); },
                   QStringLiteral("Exporting a synced collection downloads it from the server, which could not be "
                                  "reached. Try again once this computer is online.")},
        FailureRow{"notPaired", [] { throw Server::Failure::notPaired(); },
                   QStringLiteral("The server no longer recognizes this computer. Sign in again on Account, then export.")},
        FailureRow{"refused", [] { throw Server::Failure::refused(QStringLiteral("No such deck.")); },
                   QStringLiteral("No such deck.")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessalo::test
