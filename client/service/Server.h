// The client of the web service's REST interface under "api/v1/". Every operation is a coroutine
// on the main thread that sends exactly one request (nothing is retried here) and either returns
// the decoded reply or throws: Server::Failure for the service's refusals and for a missing
// reply, DecodeError for a reply of the wrong shape, FileError for local file trouble in the
// package transfers. An instance holds only the credentials; each request reads them once, when
// it is built, so `use` may run while a request is in flight.
#pragma once

#include "foundation/DescribedError.h"
#include "foundation/Network.h"
#include "records/ServerRecords.h"

#include <QByteArray>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <utility>
#include <optional>

namespace tessalo {

struct HttpReply;

class Server {
 public:
  using Credentials = wire::Credentials;
  using Review = wire::Review;
  using Reviews = wire::Reviews;
  using Seed = wire::Seed;
  using Deck = wire::Deck;
  using Card = wire::Card;
  using Config = wire::Config;
  using Collection = wire::Collection;
  using Upload = wire::Upload;
  using UploadResult = wire::UploadResult;
  using SyncResponse = wire::SyncResponse;
  using Pairing = wire::Pairing;
  using SignUpStart = wire::SignUpStart;
  using MediaUploadResult = wire::MediaUploadResult;
  using ImportRecord = wire::ImportRecord;
  using ImportsInfo = wire::ImportsInfo;

  // The error of every request. Its description is the complete sentence screens show.
  class Failure : public DescribedError {
   public:
    enum class Kind { server, transport, refused, notPaired, badCredentials };

    static Failure server(int status);
    static Failure transport(QString text);
    static Failure refused(QString text);
    static Failure notPaired();
    static Failure badCredentials();

    Kind kind() const { return kind_; }
    int status() const { return status_; }  // the HTTP status of `server`, else 0

   private:
    Failure(Kind kind, int status, QString description)
        : DescribedError(std::move(description)), kind_(kind), status_(status) {}
    Kind kind_;
    int status_;
  };

  // Process-wide settings, so tests can shorten the waits. A timeout ends a request when no byte
  // has moved for that long. An empty staging folder means the system's temporary folder.
  struct Options {
    Options(std::chrono::milliseconds request = std::chrono::milliseconds(60'000),
            std::chrono::milliseconds transfer = std::chrono::milliseconds(600'000), QString staging = {},
            ReplyLimits limits = {})
        : requestTimeout(request), transferTimeout(transfer), stagingFolder(std::move(staging)), replyLimits(limits) {}
    std::chrono::milliseconds requestTimeout;
    std::chrono::milliseconds transferTimeout;
    QString stagingFolder;
    ReplyLimits replyLimits;  // a larger answer fails as transport with tooLargeAnswer()
  };
  static void setOptions(Options options);
  static const Options& options();

  // The platform word sent at pairing and sign-up.
  static constexpr const char* kPlatform = "linux";

  explicit Server(std::optional<Credentials> credentials = std::nullopt);

  // Replaces the held credentials; without any, every authorised call fails with notPaired
  // before anything is sent.
  void use(std::optional<Credentials> credentials);

  // Pairing, sign-up and revocation. pair and signUp keep the credentials they return.
  QCoro::Task<Credentials> pair(QUrl baseURL, QString email, QString password, QString deviceName);
  QCoro::Task<Credentials> signUp(QUrl baseURL, QString email, QString password,
                                  QString startToken, QString deviceName);
  // A missing reply is thrown as the NetworkError itself, not as a Failure.
  static QCoro::Task<SignUpStart> signUpStart(QUrl baseURL);
  static QCoro::Task<void> revoke(Credentials credentials);

  // Collection, sync and uploads.
  QCoro::Task<Collection> collection();
  QCoro::Task<UploadResult> upload(Upload upload);
  QCoro::Task<MediaUploadResult> uploadMedia(QByteArray data, QString contentType);
  QCoro::Task<SyncResponse> sync(QList<Review> sending, qint64 since);
  QCoro::Task<AccountInfo> account();

  // Packages, imports, reports and field fixes. Without a deck id, the whole collection is
  // exported; the destination is replaced only once the download is complete.
  QCoro::Task<void> downloadExport(std::optional<QString> deckID, QString destination);
  QCoro::Task<ImportsInfo> imports();
  QCoro::Task<ImportRecord> importRecord(qint64 id);
  QCoro::Task<ImportRecord> sendImport(QString file, QString filename);
  QCoro::Task<Card::ReportRef> report(QString cardID, QString message);
  QCoro::Task<QMap<QString, QString>> noteFields(QString noteID);
  QCoro::Task<void> fix(QString noteID, QString field, QString value);

 private:
  // The service's "error" text from a refusal body, or the fallback when it has none.
  static QString refusal(const QByteArray& body, const QString& fallback);

  QNetworkRequest authorized(const QString& path) const;
  template <class Reply>
  QCoro::Task<Reply> get(QString path);
  template <class Reply, class Body>
  QCoro::Task<Reply> post(QString path, Body body, QByteArray verb = "POST");
  static void check(const HttpReply& reply);

  // Shared with the coroutines of pair and signUp, which store into it after their reply even if
  // this instance has gone meanwhile.
  std::shared_ptr<std::optional<Credentials>> credentials_;
};

}  // namespace tessalo
