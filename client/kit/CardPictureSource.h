// Where a card picture's Image reads from: a file on this computer goes through the shared
// decoded-picture cache (the image provider "localpicture"), anything else is loaded from its
// address.
#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace tessalo {

class LocalPictureProvider : public QQuickImageProvider {
 public:
  LocalPictureProvider();

  static inline const QString id = QStringLiteral("localpicture");
  static void install(QQmlEngine* engine);
  // "image://localpicture/<the path, base64url>": no character of a path can reshape the address.
  static QUrl source(const QString& path);

  // A null image (the Image's Error status) when the file is missing or not a picture.
  QImage requestImage(const QString& request, QSize* size, const QSize& requestedSize) override;
};

// One card picture's source: set `url`; read `local` and `source`. Installs the provider in its
// engine as it is made, before any Image asks for it.
class CardPictureSource : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(bool local READ local NOTIFY urlChanged)
  Q_PROPERTY(QUrl source READ source NOTIFY urlChanged)
  Q_PROPERTY(QString missingText READ missingText CONSTANT)

 public:
  using QObject::QObject;

  static QString missingText() { return QStringLiteral("This picture is missing from this computer."); }
  QUrl url() const { return url_; }
  void setUrl(const QUrl& url);
  bool local() const { return url_.isLocalFile(); }
  // The provider's address for a local file, the URL itself otherwise (empty stays empty).
  QUrl source() const;

  void classBegin() override;
  void componentComplete() override {}

 signals:
  void urlChanged();

 private:
  QUrl url_;
};

}  // namespace tessalo
