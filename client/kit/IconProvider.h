// Draws the table's symbols in any colour, at any size, for Image sources of the form
// "image://icon/<name>?color=<colour>&second=<colour>". The SVGs paint in "currentColor"; their
// inner marks, painted in "#000002", take the second colour, or are knocked out of the symbol
// when the second colour is transparent.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QUrl>

class QQmlEngine;

namespace tessalo {

class IconProvider : public QQuickImageProvider {
 public:
  IconProvider();

  static inline const QString id = QStringLiteral("icon");
  // Adds the provider to `engine` unless it has one.
  static void install(QQmlEngine* engine);
  static QUrl source(const QString& name, const QColor& color, const QColor& second);

  // A transparent image of `size` for a name not in the table.
  static QImage render(const QString& name, QSize size, const QColor& color,
                       const QColor& second = Qt::transparent);

  QImage requestImage(const QString& request, QSize* size, const QSize& requestedSize) override;
};

}  // namespace tessalo
