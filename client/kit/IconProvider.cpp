/*
 * Loads a symbol's SVG through IconTable and recolours it by text replacement of "currentColor"
 * and the mark colour. It renders the result with QSvgRenderer into a transparent premultiplied
 * image. source writes the colours into the image URL's query as ARGB hex without '#'.
 * requestImage reads them back with defaults, chooses the size, and calls render.
 */
#include "kit/IconProvider.h"

#include "kit/IconTable.h"

#include <QFile>
#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace tessalo {

namespace {

constexpr int defaultSide = 24;
const QByteArray markColour = QByteArrayLiteral("#000002");
const QByteArray symbolColour = QByteArrayLiteral("currentColor");

QByteArray svgOf(const QString& name) {
  const QString path = IconTable::resource(name);
  // A name outside the table gives no path, so no file is opened.
  if (path.isEmpty()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// SVG colours carry no alpha: the colour goes in as #rrggbb, its opacity as the layer's.
void paint(QImage& image, QByteArray svg, const QColor& color) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Replacement writes only #rrggbb, so the alpha is applied here as painter opacity.
  painter.setOpacity(color.alphaF());
  renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
}

QByteArray solid(const QColor& color) { return color.name(QColor::HexRgb).toLatin1(); }

}  // namespace

IconProvider::IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void IconProvider::install(QQmlEngine* engine) {
  if (engine && !engine->imageProvider(id)) engine->addImageProvider(id, new IconProvider);
}

QUrl IconProvider::source(const QString& name, const QColor& color, const QColor& second) {
  QUrl url;
  url.setScheme(QStringLiteral("image"));
  url.setHost(id);
  url.setPath(u'/' + name);
  QUrlQuery query;
  // HexArgb gives "#aarrggbb"; the '#' is dropped because in a URL it would begin the fragment.
  query.addQueryItem(QStringLiteral("color"), color.name(QColor::HexArgb).mid(1));
  query.addQueryItem(QStringLiteral("second"), second.name(QColor::HexArgb).mid(1));
  url.setQuery(query);
  return url;
}

QImage IconProvider::render(const QString& name, QSize size, const QColor& color,
                            const QColor& second) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const QByteArray svg = svgOf(name);
  // An unknown name or empty size still returns a transparent image of the requested size.
  if (svg.isEmpty() || size.isEmpty()) return image;
  const bool hasMarks = svg.contains(markColour);
  // With no marks, or a transparent second colour, the whole symbol is painted in one colour and
  // any marks are then cut out. Otherwise the symbol and its marks are painted as two coloured
  // layers.
  if (!hasMarks || second.alpha() == 0) {
    QByteArray symbol = svg;
    // Marks are filled in the symbol colour here, so without marks this is the finished symbol.
    paint(image, symbol.replace(symbolColour, solid(color)).replace(markColour, solid(color)),
          color);
    if (!hasMarks) return image;
    QImage marks(size, QImage::Format_ARGB32_Premultiplied);
    marks.fill(Qt::transparent);
    QByteArray markLayer = svg;
    // The mark layer is opaque black; DestinationOut uses only its alpha.
    paint(marks, markLayer.replace(symbolColour, "none").replace(markColour, "#000000"),
          Qt::black);
    QPainter knockOut(&image);
    // DestinationOut scales the symbol's pixels by one minus the marks' alpha, erasing the symbol
    // wherever a mark covers it.
    knockOut.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    knockOut.drawImage(0, 0, marks);
    return image;
  }
  QByteArray symbol = svg;
  // Marks become "none" in the symbol layer, and the second pass paints them on top in the second
  // colour with its alpha.
  paint(image, symbol.replace(markColour, "none").replace(symbolColour, solid(color)), color);
  QByteArray markLayer = svg;
  paint(image, markLayer.replace(symbolColour, "none").replace(markColour, solid(second)), second);
  return image;
}

QImage IconProvider::requestImage(const QString& request, QSize* size,
                                  const QSize& requestedSize) {
  const qsizetype split = request.indexOf(u'?');
  const QString name = request.left(split);
  // A request without '?' gets an empty query, so both colours fall back to their defaults.
  const QUrlQuery query(split < 0 ? QString() : request.mid(split + 1));
  const auto colour = [&query](const QString& key, const QColor& fallback) {
    const QString hex = query.queryItemValue(key);
    // For example, "80336699" becomes "#80336699", read as alpha 0x80 with rgb 336699. Empty or
    // unparsable text takes the fallback.
    const QColor parsed = QColor::fromString(u'#' + hex);
    return hex.isEmpty() || !parsed.isValid() ? fallback : parsed;
  };
  const QColor color = colour(QStringLiteral("color"), Qt::black);
  const QColor second = colour(QStringLiteral("second"), Qt::transparent);
  // A width or height that is unset or not positive falls back to 24 on that side alone.
  const QSize side(requestedSize.width() > 0 ? requestedSize.width() : defaultSide,
                   requestedSize.height() > 0 ? requestedSize.height() : defaultSide);
  if (size) *size = side;
  return render(name, side, color, second);
}

}  // namespace tessalo
