#include "CardPictureSource.h"

#include "pictures/LocalPictures.h"

#include <QQmlEngine>

namespace tessalo {

namespace {

// Encoding and decoding use the same flags, so a path comes back byte for byte; the URL-safe
// alphabet keeps '/' and '+' out of the address.
constexpr auto pathEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

}  // namespace

LocalPictureProvider::LocalPictureProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void LocalPictureProvider::install(QQmlEngine* engine) {
  // Only the first CardPictureSource in an engine adds the provider; later ones find it present.
  if (engine && !engine->imageProvider(id)) engine->addImageProvider(id, new LocalPictureProvider);
}

QUrl LocalPictureProvider::source(const QString& path) {
  return QUrl(QStringLiteral("image://%1/%2").arg(id, QString::fromLatin1(path.toUtf8().toBase64(pathEncoding))));
}

QImage LocalPictureProvider::requestImage(const QString& request, QSize* size, const QSize&) {
  const auto decoded = QByteArray::fromBase64Encoding(request.toLatin1(), pathEncoding);
  // A request that is not valid base64url gives the null image, before any file is read.
  if (!decoded) return {};
  const QImage image = LocalPictures::image(QString::fromUtf8(*decoded));
  if (size) *size = image.size();
  return image;
}

void CardPictureSource::setUrl(const QUrl& url) {
  if (url_ == url) return;
  url_ = url;
  emit urlChanged();
}

QUrl CardPictureSource::source() const {
  return url_.isLocalFile() ? LocalPictureProvider::source(url_.toLocalFile()) : url_;
}

void CardPictureSource::classBegin() { LocalPictureProvider::install(qmlEngine(this)); }

}  // namespace tessalo
