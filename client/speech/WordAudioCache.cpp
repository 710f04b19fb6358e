#include "WordAudioCache.h"

#include "foundation/Network.h"
#include "foundation/SafeFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>

#include <chrono>

namespace tessalo {
namespace {

// A word's recording is a few seconds of sound; anything larger is not one.
constexpr qint64 recordingSizeLimit = qint64{50} << 20;

}  // namespace

WordAudioCache::WordAudioCache(QString folder) : folder_(std::move(folder)) {}

QString WordAudioCache::standardFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tessalo/WordAudio");
}

QString WordAudioCache::file(const QUrl& url) const {
  const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
  return folder_ + u'/' + QString::fromLatin1(QCryptographicHash::hash(address, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<std::optional<QByteArray>> WordAudioCache::data(QUrl url) const {
  const QString target = file(url);
  if (QFile kept(target); kept.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = kept.readAll();
    if (!bytes.isEmpty()) co_return bytes;
  }
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) co_return std::nullopt;

  QNetworkRequest request(url);
  // No credentials go with it, so the recordings may live on another host.
  Outgoing get{"GET", {}, Redirects::anyHost};
  ReplyLimits limits;
  limits.inMemory = recordingSizeLimit;
  const std::chrono::milliseconds stall = std::chrono::seconds(60);
  std::optional<QByteArray> body;
  try {
    const HttpReply reply = co_await exchange(std::move(request), std::move(get), stall, nullptr, limits);
    if (reply.status == 200 && !reply.body.isEmpty()) body = reply.body;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  if (!body) co_return std::nullopt;
  // A cache that cannot be written only costs a download next time.
  if (!makeFolder(folder_)) writeWholeFile(target, *body);
  co_return body;
}

}  // namespace tessalo
