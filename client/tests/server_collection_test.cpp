// Collection, hand-over, sync, pictures and account against the stand-in.
#include "ServerFixture.h"

#include <QCryptographicHash>

namespace tessalo::test {
namespace {

using Kind = Server::Failure::Kind;
using nlohmann::json;

// An answer as the service stores it for the account: card c1, 1200 ms, from another device,
// rating 3 unless given.
json review(const std::string& id, std::int64_t at, int rating = 3) {
  return {{"id", id}, {"card_id", "c1"}, {"at_ms", at}, {"rating", rating},
          {"duration_ms", 1200}, {"device_id", "other"}};
}

// The same kind of answer from this device's side: card c1, 900 ms, device "mine".
Server::Review sent(const char* id, qint64 at, quint8 rating = 3) {
  return {QString::fromLatin1(id), QStringLiteral("c1"), at, rating, 900, QStringLiteral("mine")};
}

TEST_F(ServerTest, CollectionDecodesEveryRecordExactly) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the equality below shows
  // the time is decoded as an integer.
  service.setClock(9007199254740993);
  service.setCollection(kEmail, {
      {"config", {{"desired_retention", 0.85}, {"day_start_offset_min", -120}, {"parameters", {0.4, 1.2}}, {"tuned", true}}},
      {"decks", {{{"id", "d1"}, {"name", "Verbs"}, {"priority", "first"}, {"updated_ms", 1700000000123}}}},
      {"cards", {{{"id", "c1"}, {"deck_id", "d1"}, {"ordinal", 1}, {"note_type", "image_occlusion"}, {"tags", "x"},
                  {"shapes", {{{"ord", 1}, {"x", 0.1}, {"y", 0.2}, {"w", 0.3}, {"h", 0.4}}}},
                  {"word_audio", {{"side", "front"}, {"text", "hola"}, {"url", "/audio/1.mp3"}}}}}},
      {"seeds", {{{"card_id", "c1"}, {"ease_factor", 2.5}, {"interval_days", 3.5}, {"last_reviewed_ms", 1}, {"reps", 2}, {"lapses", 0}}}}});
  const auto collection = await(server.collection());
  EXPECT_EQ(collection.server_time_ms, 9007199254740993);
  EXPECT_EQ(collection.config.desired_retention, 0.85f);
  EXPECT_EQ(collection.config.day_start_offset_min, -120);
  // Priority "first" decodes as tier 0.
  EXPECT_EQ(collection.decks.at(0).priorityTier(), 0u);
  EXPECT_EQ(collection.decks.at(0).updated_ms, 1700000000123);
  ASSERT_TRUE(collection.cards.at(0).shapes.has_value());
  EXPECT_EQ(collection.cards.at(0).shapes->at(0), (Server::Card::Shape{1, 0.1, 0.2, 0.3, 0.4}));
  EXPECT_EQ(collection.cards.at(0).word_audio->url, u"/audio/1.mp3");
  EXPECT_EQ(collection.seeds.at(0).interval_days, 3.5f);
  // The payload has no "can_fix", so it decodes to an empty optional.
  EXPECT_FALSE(collection.can_fix.has_value());
}

TEST_F(ServerTest, CollectionWithoutSeedsIsUndecodable) {
  // Every member but "seeds" is present, and that one missing member is enough for a DecodeError.
  service.inject({"GET", "/api/v1/collection", 200,
                  R"({"server_time_ms":1,"config":{"desired_retention":0.9,"day_start_offset_min":0},"decks":[],"cards":[]})"});
  EXPECT_THROW(await(server.collection()), DecodeError);
}

TEST_F(ServerTest, UploadHandsTheCollectionOverAndReportsWhatWasTaken) {
  Server::Upload upload;
  upload.decks = {{"d1", "Verbs", {}, QStringLiteral("es"), {}, 20, {}}};
  Server::Upload::NotePayload note;
  note.id = QStringLiteral("n1");
  note.deck_id = QStringLiteral("d1");
  note.note_type = QStringLiteral("basic");
  note.fields = {{QStringLiteral("front"), QStringLiteral("ser")}, {QStringLiteral("back"), QStringLiteral("to be")}};
  // c1 leaves `suspended` unset and c2 sets it to true.
  note.cards = {{QStringLiteral("c1"), 1, std::nullopt}, {QStringLiteral("c2"), 2, true}};
  upload.notes = {note};
  const auto result = await(server.upload(upload));
  EXPECT_EQ(result.decks, 1);
  EXPECT_EQ(result.notes, 1);
  EXPECT_EQ(result.cards, 2);
  const auto body = json::parse(service.requests().at(0).body);
  EXPECT_FALSE(body["notes"][0].contains("media_id"));
  // An unset optional member is left out of the request body rather than sent as null.
  EXPECT_FALSE(body["notes"][0]["cards"][0].contains("suspended"));
  const auto collection = await(server.collection());
  EXPECT_EQ(collection.cards.size(), 2);
  // The collection fetched afterwards holds both cards, with c2 suspended and c1's front taken
  // from the note's "front" field.
  EXPECT_EQ(collection.cards.at(1).suspended, true);
  EXPECT_EQ(collection.cards.at(0).front, u"ser");
}

TEST_F(ServerTest, SyncWithNothingToSendStillSendsBothMembers) {
  await(server.sync({}, 0));
  // Even an empty sync sends both "since_ms" and an empty "events" array.
  EXPECT_EQ(json::parse(service.requests().at(0).body), json({{"since_ms", 0}, {"events", json::array()}}));
}

TEST_F(ServerTest, SyncSendsAnswersAndPagesTheAccountsAnswers) {
  // Pages of two: with o1, o2 and the sent m1 the account holds three answers, so the first page
  // holds o1 and o2 with `more` set, and the second, asked from `next_since_ms`, holds m1 alone.
  service.setPageSize(2);
  service.addEvents(kEmail, {review("o1", 1000), review("o2", 2000)});
  const auto first = await(server.sync({sent("m1", 3000)}, 0));
  EXPECT_EQ(first.accepted, 1);
  EXPECT_TRUE(first.more);
  ASSERT_EQ(first.events.size(), 2);
  EXPECT_EQ(first.events.at(0).id.toString(), u"o1");
  EXPECT_EQ(first.events.at(0).duration_ms, 1200u);
  const auto second = await(server.sync({}, first.next_since_ms));
  EXPECT_FALSE(second.more);
  ASSERT_EQ(second.events.size(), 1);
  EXPECT_EQ(second.events.at(0), sent("m1", 3000));
  EXPECT_EQ(json::parse(service.requests().at(1).body)["since_ms"], first.next_since_ms);
}

TEST_F(ServerTest, SyncReportsHeldAndRefusedAnswers) {
  service.setClock(1'000'000'000'000);
  // The clock is 10^12 ms: "ahead" is dated after it and is held, and of the other two, one is
  // accepted and one refused.
  const auto reply = await(server.sync({sent("ok", 999'000'000'000), sent("ahead", 2'000'000'000'000), sent("bad", 5, 9)}, 0));
  EXPECT_EQ(reply.accepted, 1);
  EXPECT_EQ(reply.rejected, 1);
  EXPECT_EQ(reply.held, QList<QString>{QStringLiteral("ahead")});
  EXPECT_EQ(reply.server_time_ms, 1'000'000'000'000);
}

TEST_F(ServerTest, SyncOfALargeBatchRefusedAsTooLargeSaysItIsTriedAgain) {
  // An HTML body for a 413 still maps to a refused failure with the retry text.
  service.inject({"POST", "/api/v1/sync", 413, "<html>Request Entity Too Large</html>", "text/html"});
  QList<Server::Review> batch;
  for (int i = 0; i < 2000; ++i) batch.append(sent("e", i));
  const auto failure = thrown<Server::Failure>(server.sync(batch, 0));
  EXPECT_EQ(failure.kind(), Kind::refused);
  EXPECT_EQ(failure.description(), u"The server answered 413 Content Too Large. It is tried again on its own.");
}

TEST_F(ServerTest, UploadMediaSendsTheBytesUnchangedAndGetsTheirDigest) {
  // The length is given explicitly so that the embedded zero bytes are kept; one more zero byte is
  // appended after them.
  QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\x2c\0\0\0\xc8\x08\x06\0\0\0", 29);
  png.append('\0');
  const auto result = await(server.uploadMedia(png, QStringLiteral("image/png")));
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
  // The id is the SHA-256 hex of the bytes, and the service stored the very same bytes under it.
  EXPECT_EQ(result.id, digest);
  EXPECT_EQ(result.width, 300);
  EXPECT_EQ(result.height, 200);
  EXPECT_EQ(service.media(digest.toStdString()), png.toStdString());
  EXPECT_EQ(service.requests().at(0).contentType, "image/png");
}

class MediaAnswer : public ServerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MediaAnswer, MapsToItsFailure) {
  // Each row's status and body answer the next media upload.
  service.inject({"POST", "/api/v1/media", GetParam().status, GetParam().body});
  const auto failure = thrown<Server::Failure>(server.uploadMedia("x", QStringLiteral("image/jpeg")));
  expectFailure(failure, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Server, MediaAnswer,
    ::testing::Values(
        FailureCase{"UnprocessableWithText", 422, R"({"error":"Too small."})", Kind::refused, QStringLiteral("Too small.")},
        FailureCase{"UnprocessableEmpty", 422, "", Kind::refused, QStringLiteral("The server would not take a picture (422).")},
        FailureCase{"Unauthorised", 401, "", Kind::notPaired, QStringLiteral("This device is not signed in yet.")},
        FailureCase{"TooLarge", 413, "", Kind::refused, QStringLiteral("The server answered 413 Content Too Large. It is tried again on its own.")},
        FailureCase{"ServerError", 500, "", Kind::server, QStringLiteral("The server answered 500 Internal Server Error.")}),
    rowName<FailureCase>);

TEST_F(ServerTest, MediaOfAnotherTypeIsRefusedByTheService) {
  // A GIF is refused by the service itself with its own text.
  EXPECT_EQ(thrown<Server::Failure>(server.uploadMedia("GIF89a", QStringLiteral("image/gif"))).description(),
            u"Only PNG and JPEG pictures are taken.");
}

TEST_F(ServerTest, AccountListsTheDevicesAndMarksThisOne) {
  const std::string other = service.addDevice(kEmail, "Phone");
  // The sync marks this device as synced.
  await(server.sync({}, 0));
  const auto account = await(server.account());
  EXPECT_EQ(account.email, QString::fromLatin1(kEmail));
  EXPECT_EQ(account.name, u"Ada");
  ASSERT_EQ(account.devices.size(), 2);
  for (const auto& device : account.devices) {
    // This device is the one whose id the service gives for this device's token; only it is
    // flagged and has a last-sync time.
    const bool mine = device.id == qs(service.deviceId(token));
    EXPECT_EQ(device.this_device, mine);
    EXPECT_EQ(device.last_synced_at_ms.has_value(), mine);
    EXPECT_EQ(device.platform, u"linux");
  }
  // The value `addDevice` returned differs from this device's token.
  EXPECT_NE(other, token);
}

}  // namespace
}  // namespace tessalo::test
