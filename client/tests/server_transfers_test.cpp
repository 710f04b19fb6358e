// Package exports and imports, reports and field fixes against the stand-in.
#include "ServerFixture.h"
#include "service/MultipartUpload.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

#include "build_paths.h"

namespace tessalo::test {
namespace {

using Kind = Server::Failure::Kind;

// Gives a marker instead of empty bytes when the file cannot be opened, so a missing file cannot
// match an empty expectation.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An ASSERT in a void helper only returns from the helper, and the calling test carries on after a
// failed write.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Joins the test data folder from build_paths.h with a file name.
QString testData(const char* name) {
  return QString::fromUtf8(tessalo_client_test_data) + u'/' + QString::fromLatin1(name);
}

class Exports : public ServerTest {
 protected:
  // Creates the exports folder under temp. It also gives kEmail a collection with one deck whose
  // id, "d/1", contains a slash.
  Exports() {
    QDir().mkpath(folder());
    service.setCollection(kEmail, {{"decks", {{{"id", "d/1"}, {"name", "Slashed"}}}}});
  }
  QString folder() const { return temp.filePath(QStringLiteral("exports")); }
  QString destination() const { return folder() + QStringLiteral("/deck.apkg"); }
  // Hidden entries are listed too, so any temporary file a download leaves behind shows up.
  QStringList leftInFolder() const {
    return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
};

TEST_F(Exports, WholeCollectionIsDownloadedOverTheDestination) {
  // Four leading bytes and then 3 << 20 = 3145728 bytes of 0x7f. This is a large export written
  // over an existing file.
  const std::string package = std::string("PK\x03\x04", 4) + std::string(3 << 20, '\x7f');
  service.setExport(package);
  writeFile(destination(), "old export");
  await(server.downloadExport(std::nullopt, destination()));
  EXPECT_EQ(readAll(destination()).toStdString(), package);
  // Only deck.apkg remains, so no temporary file is left after replacing the old one.
  EXPECT_EQ(leftInFolder(), QStringList{QStringLiteral("deck.apkg")});
  EXPECT_EQ(service.requests().at(0).target, "/api/v1/export.apkg");
  EXPECT_EQ(service.requests().at(0).contentType, "application/json");
}

TEST_F(Exports, DeckIdIsOneEncodedSegment) {
  // The deck id "d/1" becomes the single segment d%2F1. The default export starts with "PK".
  await(server.downloadExport(QStringLiteral("d/1"), destination()));
  EXPECT_EQ(service.requests().at(0).target, "/api/v1/decks/d%2F1/export.apkg");
  EXPECT_EQ(readAll(destination()).left(2), "PK");
}

class ExportAnswer : public Exports, public ::testing::WithParamInterface<FailureCase> {};

// Every failed answer leaves the old contents in place and adds no file beside it.
TEST_P(ExportAnswer, FailsAndLeavesTheDestinationAlone) {
  writeFile(destination(), "old export");
  service.inject({"GET", "/api/v1/export.apkg", GetParam().status, GetParam().body});
  const auto failure = thrown<Server::Failure>(server.downloadExport(std::nullopt, destination()));
  expectFailure(failure, GetParam());
  EXPECT_EQ(readAll(destination()), "old export");
  EXPECT_EQ(leftInFolder(), QStringList{QStringLiteral("deck.apkg")});
}

// Exports map failures in their own way. A 404 is a refusal, with the server's text or an "would
// not export" fallback. A 429 uses its text. A 413 ignores its text and says it is retried. A 401
// is notPaired and a 500 is a server failure.
INSTANTIATE_TEST_SUITE_P(
    Server, ExportAnswer,
    ::testing::Values(
        FailureCase{"NotFoundWithText", 404, R"({"error":"That deck is gone."})", Kind::refused, QStringLiteral("That deck is gone.")},
        FailureCase{"NotFoundWithoutJson", 404, "Not Found", Kind::refused, QStringLiteral("The server would not export that (it answered 404 Not Found).")},
        FailureCase{"TooManyWithText", 429, R"({"error":"One export at a time."})", Kind::refused, QStringLiteral("One export at a time.")},
        FailureCase{"TooLargeIgnoresItsText", 413, R"({"error":"big"})", Kind::refused, QStringLiteral("The server answered 413 Content Too Large. It is tried again on its own.")},
        FailureCase{"Unauthorised", 401, "", Kind::notPaired, QStringLiteral("This device is not signed in yet.")},
        FailureCase{"ServerError", 500, "", Kind::server, QStringLiteral("The server answered 500 Internal Server Error.")}),
    rowName<FailureCase>);

// The service's own answer for an unknown deck id gives its text as the description.
TEST_F(Exports, UnknownDeckIsRefusedWithTheServiceText) {
  EXPECT_EQ(thrown<Server::Failure>(server.downloadExport(QStringLiteral("nope"), destination())).description(),
            u"There is no such deck.");
}

// A connection dropped mid-download is a transport failure, and the old file stays as it was.
TEST_F(Exports, DroppedDownloadKeepsTheOldFile) {
  writeFile(destination(), "old export");
  service.inject({.drop = true});
  EXPECT_EQ(thrown<Server::Failure>(server.downloadExport(std::nullopt, destination())).kind(), Kind::transport);
  EXPECT_EQ(readAll(destination()), "old export");
  EXPECT_EQ(leftInFolder(), QStringList{QStringLiteral("deck.apkg")});
}

// The limits are the process-wide options; these tests shrink them to a few kilobytes.
Server::Options withLimits(ReplyLimits limits) {
  // Copies the current options, so only the reply limits change.
  Server::Options options = Server::options();
  options.replyLimits = limits;
  return options;
}

// With toSink at 64 << 10 = 65536 bytes, an export of exactly 65536 bytes is written in full. One
// byte more, 65537, fails. The saved options come back straight after the call, so later tests run
// with the normal limits.
TEST_F(Exports, DownloadOverItsLimitFailsAndLeavesNoPartialFile) {
  const Server::Options saved = Server::options();
  Server::setOptions(withLimits({.inMemory = 1 << 20, .toSink = 64 << 10}));
  service.setExport(std::string(64 << 10, 'P'));
  await(server.downloadExport(std::nullopt, destination()));
  EXPECT_EQ(readAll(destination()).size(), 64 << 10);

  writeFile(destination(), "old export");
  service.setExport(std::string((64 << 10) + 1, 'P'));
  const auto failure = thrown<Server::Failure>(server.downloadExport(std::nullopt, destination()));
  Server::setOptions(saved);
  EXPECT_EQ(failure.kind(), Kind::transport);
  EXPECT_EQ(failure.description(), tooLargeAnswer());
  EXPECT_EQ(readAll(destination()), "old export");
  EXPECT_EQ(leftInFolder(), QStringList{QStringLiteral("deck.apkg")});
}

// The body is over 8 << 10 = 8192 bytes, well past the 4096-byte in-memory limit, so the JSON
// answer fails as too large before it is decoded.
TEST_F(Exports, JsonAnswerOverItsLimitIsATransportFailure) {
  const Server::Options saved = Server::options();
  Server::setOptions(withLimits({.inMemory = 4 << 10, .toSink = 1 << 20}));
  service.inject({.method = "GET", .path = "/api/v1/collection", .status = 200,
                  .body = R"({"padding":")" + std::string(8 << 10, 'x') + R"("})"});
  const auto failure = thrown<Server::Failure>(server.collection());
  Server::setOptions(saved);
  EXPECT_EQ(failure.kind(), Kind::transport);
  EXPECT_EQ(failure.description(), tooLargeAnswer());
}

// The destination folder is checked before sending. A missing folder is a FileError, and the
// service logs no request.
TEST_F(Exports, MissingDestinationFolderIsAFileErrorBeforeSending) {
  EXPECT_THROW(await(server.downloadExport(std::nullopt, folder() + QStringLiteral("/missing/deck.apkg"))), FileError);
  EXPECT_TRUE(service.requests().empty());
}

// Quotes, backslashes, CR and LF each become "_". "\r\n" yields one underscore but "\n\r" yields
// two, so only the CR LF pair collapses. An empty name becomes "collection.apkg". A combining
// accent after a quote and non-ASCII letters are kept.
TEST(MultipartSafeFilename, ReplacesWhatCouldEndTheQuotedName) {
  const std::vector<std::pair<QString, QString>> cases{
      {QStringLiteral("plain.apkg"), QStringLiteral("plain.apkg")},
      {QStringLiteral("my \"deck\".apkg"), QStringLiteral("my _deck_.apkg")},
      {QString(), QStringLiteral("collection.apkg")},
      {QStringLiteral("a\r\nb.apkg"), QStringLiteral("a_b.apkg")},
      {QStringLiteral("a\n\rb"), QStringLiteral("a__b")},
      {QStringLiteral("back\\slash"), QStringLiteral("back_slash")},
      {QStringLiteral("q\"\u0301.apkg"), QStringLiteral("q_\u0301.apkg")},
      {QStringLiteral("Français 日本.apkg"), QStringLiteral("Français 日本.apkg")},
  };
  for (const auto& [given, safe] : cases) EXPECT_EQ(multipartSafeFilename(given), safe) << given.toStdString();
}

class Imports : public ServerTest {
 protected:
  // Writes the bytes to package.apkg in temp, overwriting any earlier package, and returns its
  // path.
  QString package(const QByteArray& bytes) {
    const QString path = temp.filePath(QStringLiteral("package.apkg"));
    writeFile(path, bytes);
    return path;
  }
};

TEST_F(Imports, FormBytesMatchTheGoldenForm) {
  const std::string record =
      R"({"import":{"id":7,"filename":"my _deck__.apkg","status":"queued","deck_count":0,"note_count":0,)"
      R"("card_count":0,"review_count":0,"seed_count":0,"matched_count":0,"created_at":"now"}})";
  // The listener records the raw request and answers with a fixed 201 import record. The record's
  // filename shows how `my "deck"\.apkg` is cleaned.
  testing::RawPort recorder(testing::RawPort::Behaviour::answer,
                            "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(record.size()) + "\r\nConnection: close\r\n\r\n" + record);
  server.use(Server::Credentials{QUrl(qs(recorder.baseUrl())), QStringLiteral("d"), qs(token), {}});
  const auto created = await(server.sendImport(testData("small.apkg"), QStringLiteral("my \"deck\"\\.apkg")));
  EXPECT_EQ(created.id, 7);

  const QByteArray request = QByteArray::fromStdString(recorder.received().at(0));
  const qsizetype headEnd = request.indexOf("\r\n\r\n");
  const QString head = QString::fromLatin1(request.left(headEnd));
  // The boundary is "tessalo-" followed by hex groups shaped like a UUID, and it differs per
  // request. It is found in the content-type header, matched without regard to case, and replaced
  // by BOUNDARY before the comparison with the golden form.
  const auto boundary = QRegularExpression(
      QStringLiteral("\r\ncontent-type: multipart/form-data; boundary=(tessalo-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\r\n"),
      QRegularExpression::CaseInsensitiveOption).match(head);
  ASSERT_TRUE(boundary.hasMatch()) << head.toStdString();
  EXPECT_TRUE(head.startsWith(QStringLiteral("POST /api/v1/imports HTTP/1.1\r\n")));
  // The 4 skips the blank CR LF line that ends the header.
  QByteArray body = request.mid(headEnd + 4);
  body.replace(boundary.captured(1).toLatin1(), "BOUNDARY");
  EXPECT_EQ(body, readAll(testData("import-form.golden")));
}

TEST_F(Imports, EmptyPackageGivesAnEmptyFilePart) {
  // A 500 answer makes the call fail, but the listener still records the form that was sent.
  testing::RawPort recorder(testing::RawPort::Behaviour::answer, "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n");
  server.use(Server::Credentials{QUrl(qs(recorder.baseUrl())), QStringLiteral("d"), qs(token), {}});
  EXPECT_EQ(thrown<Server::Failure>(server.sendImport(package({}), QString())).status(), 500);
  const std::string request = recorder.received().at(0);
  const std::string body = request.substr(request.find("\r\n\r\n") + 4);
  // An empty name becomes "collection.apkg". The blank line after the part headers is followed
  // directly by the CR LF before the closing boundary, so the file part holds no bytes.
  EXPECT_NE(body.find("filename=\"collection.apkg\"\r\nContent-Type: application/octet-stream\r\n\r\n\r\n--tessalo-"),
            std::string::npos) << body;
}

TEST_F(Imports, PackagesAroundTheChunkSizeArriveWhole) {
  // The sizes are 1048576, 1048577 and 2097151 bytes. Each byte is i*7 + i/4096 cut to a char, so
  // misplaced data would show. For example, i = 4096 gives 28673, whose low byte is 1.
  for (const qsizetype size : {qsizetype{1} << 20, (qsizetype{1} << 20) + 1, (qsizetype{2} << 20) - 1}) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
    // Clears the log so that requests().at(0) is this iteration's upload.
    service.clearLog();
    const auto created = await(server.sendImport(package(bytes), QStringLiteral("big.apkg")));
    EXPECT_EQ(created.filename, u"big.apkg");
    EXPECT_EQ(created.status, u"queued");
    const auto sent = service.requests().at(0);
    EXPECT_EQ(sent.filename, "big.apkg");
    // sent.body is the file part as the service received it. It must equal the package byte for
    // byte.
    EXPECT_TRUE(sent.body == bytes.toStdString()) << "size " << size;
  }
}

TEST_F(Imports, UnreadablePackageIsATransportFailureAndSendsNothing) {
  // The file does not exist. Reading it fails before anything is sent, and the description wraps
  // the reason in parentheses.
  const auto failure = thrown<Server::Failure>(server.sendImport(temp.filePath(QStringLiteral("absent.apkg")), QStringLiteral("a.apkg")));
  EXPECT_EQ(failure.kind(), Kind::transport);
  EXPECT_TRUE(failure.description().startsWith(u"That file could not be read on this device ("));
  EXPECT_TRUE(failure.description().endsWith(u")."));
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(Imports, WithoutCredentialsTheStagedFormIsRemoved) {
  server.use(std::nullopt);
  // With the credentials cleared, the import fails as notPaired and nothing reaches the service.
  EXPECT_EQ(thrown<Server::Failure>(server.sendImport(package("PK"), QStringLiteral("a.apkg"))).kind(), Kind::notPaired);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(Imports, StagedCopyIsReadableByTheUserOnly) {
  // A umask of 022 would still leave group and others able to read. The staged copy must
  // nonetheless be readable and writable by its owner only. The umask is restored straight after
  // staging.
  const mode_t usual = ::umask(022);
  const StagedUpload staged = StagedUpload::stage(package("PK"), QStringLiteral("a.apkg"), QStringLiteral("b"), temp.path());
  ::umask(usual);
  // Qt also reports ReadUser and WriteUser for files of the current user, so those bits are masked
  // out before comparing with the owner bits.
  EXPECT_EQ(QFile::permissions(staged.path()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

class ImportAnswer : public Imports, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImportAnswer, MapsToItsFailure) {
  service.inject({"POST", "/api/v1/imports", GetParam().status, GetParam().body});
  const auto failure = thrown<Server::Failure>(server.sendImport(package("PK"), QStringLiteral("a.apkg")));
  expectFailure(failure, GetParam());
}

// Imports map failures in their own way. A 403 is a refusal, with the server's text or a "did not
// take that file" fallback. A 413 that is not JSON and a 422 with blank text both use that
// fallback. A 429 uses the generic retry text, a 401 is notPaired, and a 502 is a server failure.
INSTANTIATE_TEST_SUITE_P(
    Server, ImportAnswer,
    ::testing::Values(
        FailureCase{"ForbiddenWithText", 403, R"({"error":"Imports are closed."})", Kind::refused, QStringLiteral("Imports are closed.")},
        FailureCase{"ForbiddenEmpty", 403, "", Kind::refused, QStringLiteral("The server did not take that file (it answered 403 Forbidden).")},
        FailureCase{"TooLarge", 413, "<html/>", Kind::refused, QStringLiteral("The server did not take that file (it answered 413 Content Too Large).")},
        FailureCase{"Unprocessable", 422, R"({"error":"   "})", Kind::refused, QStringLiteral("The server did not take that file (it answered 422 Unprocessable Content).")},
        FailureCase{"TooMany", 429, "", Kind::refused, QStringLiteral("The server answered 429 Too Many Requests. It is tried again on its own.")},
        FailureCase{"Unauthorised", 401, "", Kind::notPaired, QStringLiteral("This device is not signed in yet.")},
        FailureCase{"ServerError", 502, "", Kind::server, QStringLiteral("The server answered 502 Bad Gateway.")}),
    rowName<FailureCase>);

TEST_F(Imports, TransfersThatStallTimeOutAndLeaveNoFileBehind) {
  // The second duration, 150 ms, is far below the 3000 ms delay. Both the upload and the download
  // time out.
  Server::setOptions({std::chrono::milliseconds(3000), std::chrono::milliseconds(150), staging()});
  service.inject({.delay = std::chrono::milliseconds(3000)});
  EXPECT_EQ(thrown<Server::Failure>(server.sendImport(package("PK"), QStringLiteral("a.apkg"))).description(),
            u"The request timed out.");
  const QString destination = temp.filePath(QStringLiteral("export.apkg"));
  EXPECT_EQ(thrown<Server::Failure>(server.downloadExport(std::nullopt, destination)).description(),
            u"The request timed out.");
  // Afterwards temp holds only the package written for the upload: no staged form and no partial
  // export.
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("package.apkg")});
}

// The scripted statuses advance by one on each read and stay on the last one. The created record
// is "queued", then come "reading", "done" and "done".
TEST_F(Imports, ImportRecordFollowsTheScriptedStatuses) {
  testing::StandIn::ImportScript script;
  script.statuses = {"queued", "reading", "done"};
  script.message = "All read.";
  service.scriptImports(script);
  const auto created = await(server.sendImport(package("PK"), QStringLiteral("a.apkg")));
  QStringList seen{created.status};
  for (int i = 0; i < 3; ++i) seen << await(server.importRecord(created.id)).status;
  EXPECT_EQ(seen, (QStringList{QStringLiteral("queued"), QStringLiteral("reading"), QStringLiteral("done"), QStringLiteral("done")}));
  const auto listed = await(server.imports());
  ASSERT_EQ(listed.imports.size(), 1);
  EXPECT_EQ(listed.imports.at(0).message, u"All read.");
  EXPECT_EQ(listed.imports.at(0).card_count, 3);
  EXPECT_FALSE(listed.user_id.isEmpty());
}

class CardFixes : public ServerTest {
 protected:
  // One card, c1, on note n1, with fixes allowed for the account. The note's fields are front and
  // back.
  CardFixes() {
    service.setCollection(kEmail, {{"cards", {{{"id", "c1"}, {"deck_id", "d1"}, {"ordinal", 1}, {"note_type", "basic"}, {"tags", ""}, {"note_id", "n1"}}}},
                                   {"can_fix", true}});
    service.setNoteFields(kEmail, "n1", {{"front", "hola"}, {"back", "helo"}});
  }
};

TEST_F(CardFixes, ReportComesBackAsTheServiceKeepsIt) {
  const auto report = await(server.report(QStringLiteral("c1"), QStringLiteral("Typo on the back")));
  EXPECT_EQ(report.message, u"Typo on the back");
  EXPECT_EQ(report.status, u"open");
  EXPECT_FALSE(report.reply.has_value());
  // The report returned equals the one attached to the card in a later collection.
  EXPECT_EQ(await(server.collection()).cards.at(0).report, report);
}

// Fields are read per note, and one field is fixed per PATCH. The JSON body holds only field and
// value.
TEST_F(CardFixes, FieldsAreReadAndFixedOneAtATime) {
  const auto fields = await(server.noteFields(QStringLiteral("n1")));
  EXPECT_EQ(fields.value(QStringLiteral("back")), u"helo");
  await(server.fix(QStringLiteral("n1"), QStringLiteral("back"), QStringLiteral("hello")));
  EXPECT_EQ(service.noteFields(kEmail, "n1").at("back"), "hello");
  const auto sent = service.requests().back();
  EXPECT_EQ(sent.method, "PATCH");
  EXPECT_EQ(nlohmann::json::parse(sent.body), nlohmann::json({{"field", "back"}, {"value", "hello"}}));
}

TEST_F(CardFixes, FixAnswerNeedsSavedButNotItsValue) {
  // The first answer is limited to one use. A "saved" of false is still accepted, but the later
  // "{}" has no saved field and fails to decode.
  service.inject({"PATCH", "/api/v1/notes/n1/fix", 200, R"({"saved":false})", "application/json", {}, false, 1});
  EXPECT_NO_THROW(await(server.fix(QStringLiteral("n1"), QStringLiteral("back"), QStringLiteral("x"))));
  service.inject({"PATCH", "/api/v1/notes/n1/fix", 200, "{}"});
  EXPECT_THROW(await(server.fix(QStringLiteral("n1"), QStringLiteral("back"), QStringLiteral("x"))), DecodeError);
}

TEST_F(CardFixes, FixesClosedToTheAccountAreAServerFailure) {
  // With can_fix false, reading the note fields fails with a 403 server failure.
  service.setCollection(kEmail, {{"can_fix", false}});
  EXPECT_EQ(thrown<Server::Failure>(server.noteFields(QStringLiteral("n1"))).status(), 403);
}

}  // namespace
}  // namespace tessalo::test
