#include "PairedMedia.h"

#include "foundation/Network.h"
#include "foundation/SafeFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <chrono>

namespace tessalo {

namespace {

bool isHexName(const QString& name) {
  static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
  return hex.match(name).hasMatch();
}

// Collects a body and refuses to grow past the limit, which ends the download.
class CappedBuffer final : public QBuffer {
 public:
  explicit CappedBuffer(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }

 protected:
  qint64 writeData(const char* data, qint64 length) override {
    if (size() + length > limit_) {
      setErrorString(QStringLiteral("the picture is larger than allowed"));
      return -1;
    }
    return QBuffer::writeData(data, length);
  }

 private:
  qint64 limit_;
};

}  // namespace

QString PairedMedia::directory(const Storage& storage) { return storage.path(QStringLiteral("PairedMedia")); }

std::optional<QString> PairedMedia::blob(const QUrl& url) {
  const QString last = url.path().section(u'/', -1, -1, QString::SectionSkipEmpty);
  if (!isHexName(last)) return std::nullopt;
  return last.toLower();
}

QCoro::Task<bool> PairedMedia::download(QUrl url, QString blob, Storage storage) {
  // The name becomes a file name: only a lower-case digest is one.
  if (!isHexName(blob) || blob != blob.toLower()) co_return false;
  const QString target = directory(storage) + u'/' + blob;
  if (QFile::exists(target)) co_return true;
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) co_return false;

  CappedBuffer body(sizeLimit);
  // Named, not temporaries in the awaited call: GCC 12 can destroy such temporaries twice.
  QNetworkRequest request(url);
  // No credentials go with it, so a storage host elsewhere may serve the bytes.
  Outgoing get{"GET", {}, Redirects::anyHost};
  try {
    const HttpReply reply = co_await exchange(std::move(request), std::move(get), std::chrono::seconds(60), &body);
    if (reply.status != 200) co_return false;
  } catch (const std::exception&) {
    co_return false;
  }
  const QByteArray& bytes = body.data();
  if (bytes.isEmpty()) co_return false;
  if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != blob.toLatin1()) co_return false;
  if (makeFolder(directory(storage))) co_return false;
  co_return !writeWholeFile(target, bytes).has_value();
}

}  // namespace tessalo
