/*
 * A QML singleton of text and layout helpers for settings panes. It classifies detail text and
 * splits marked-up text into pieces with link numbering. It also finds each link's rectangles
 * inside a laid-out Text item, commits typed numbers through NumberEntry, and reveals paths
 * through a DesktopFileManager it owns. The one shared instance is created on first use and passed
 * to QML as C++-owned.
 */
#include "SettingsKit.h"

#include "foundation/ErrorText.h"
#include "kit/CppOwned.h"
#include "NumberEntry.h"
#include "settingskit/SettingsText.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QRectF>

namespace tessalo {

SettingsKit::SettingsKit() : files_(std::make_unique<DesktopFileManager>()) {}

SettingsKit& SettingsKit::shared() {
  static SettingsKit* kit = new SettingsKit();
  return *kit;
}

SettingsKit* SettingsKit::create(QQmlEngine*, QJSEngine*) { return cppOwned(shared()); }

QString SettingsKit::detailForm(const QString& text, bool markup) {
  // Key markup wins over links: "Press [[Ctrl+R]] or see [site](…)" is keys, and a "](" that
  // linked() does not accept stays plain.
  if (!markup) return QStringLiteral("plain");
  if (text.contains(QStringLiteral("[["))) return QStringLiteral("keys");
  if (text.contains(QStringLiteral("](")) && SettingsText::linked(text)) return QStringLiteral("linked");
  return QStringLiteral("plain");
}

bool SettingsKit::isOutbound(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  // The scheme is compared lower-cased, so HTTPS counts; mailto, file and app links do not.
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QVariantList SettingsKit::units(const QString& text) const {
  using Kind = SettingsText::Piece::Kind;
  QVariantList result;
  // Link numbers start at 0 and run on across all units, not per unit.
  int link = -1;
  const SettingsText::Piece* previous = nullptr;
  for (const SettingsText::Unit& unit : SettingsText::units(text)) {
    QVariantList pieces;
    for (const SettingsText::Piece& piece : unit) {
      QStringList labels;
      for (const QString& key : piece.keys) labels << SettingsText::keyLabel(key);
      // A label's words follow one another with nothing between; two links side by side to one
      // address read as one.
      const bool isLink = piece.kind == Kind::link;
      // Example: link to a, link to a, words, link to a give link numbers 0, 0, -1, 1, with lead
      // true only on the first and last.
      const bool lead = isLink && !(previous && previous->kind == Kind::link && previous->url == piece.url);
      if (lead) ++link;
      previous = &piece;
      // Indexed by the Kind value, so this order must match the enum's.
      static const char* kinds[] = {"words", "keys", "link"};
      pieces.append(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[int(piece.kind)])},
                                {QStringLiteral("text"), piece.text},
                                {QStringLiteral("keys"), labels},
                                {QStringLiteral("spoken"), labels.join(u' ')},
                                {QStringLiteral("url"), piece.url},
                                {QStringLiteral("link"), isLink ? link : -1},
                                {QStringLiteral("lead"), lead}});
    }
    result.append(QVariant(pieces));
  }
  return result;
}

namespace {

QVariantMap box(const QRectF& rect) {
  return {{QStringLiteral("x"), rect.x()},
          {QStringLiteral("y"), rect.y()},
          {QStringLiteral("width"), rect.width()},
          {QStringLiteral("height"), rect.height()}};
}

}  // namespace

QVariantList SettingsKit::linkPlaces(QQuickItem* paragraph, const QString& markup) const {
  if (!paragraph) return {};
  const QMetaObject* meta = paragraph->metaObject();
  const int method = meta->indexOfMethod("linkAt(double,double)");
  const int lines = paragraph->property("lineCount").toInt();
  // A Text without linkAt, or with no lines, yields no places.
  if (method < 0 || lines <= 0) return {};
  const QMetaMethod linkAt = meta->method(method);
  const qreal width = paragraph->property("contentWidth").toReal();
  // One font throughout: every line is as tall as the next.
  const qreal lineHeight = paragraph->property("contentHeight").toReal() / lines;

  // The Text tells only which link lies under a point, so each line is read across, a point at a
  // time, for the spans where the answer holds.
  struct Span {
    QString href;
    int line;
    QRectF rect;
  };
  QList<Span> spans;
  for (int line = 0; line < lines; ++line) {
    const qreal y = (line + 0.5) * lineHeight;
    QString open;
    qreal start = 0;
    // x runs one step past the width with no link read there, so a span still open at the line's
    // end is closed. Each probe is one linkAt call, so cost grows with lines times width.
    for (qreal x = 0; x <= width + 1; x += 1) {
      QString href;
      if (x < width) linkAt.invoke(paragraph, Q_RETURN_ARG(QString, href), Q_ARG(qreal, x + 0.5), Q_ARG(qreal, y));
      if (href == open) continue;
      // Example: a link under x from 10 to 29 gives a span starting at 10, 20 wide and one line
      // tall.
      if (!open.isEmpty()) spans.append({open, line, QRectF(start, line * lineHeight, x - start, lineHeight)});
      open = href;
      start = x;
    }
  }

  // Spans to links: a span that opens a line, after a span of the same address that closed the
  // line before, is the rest of a link that wraps.
  struct Place {
    QUrl url;
    QString label;
    QList<QRectF> rects;
  };
  const QList<SettingsText::Link> written = SettingsText::links(markup);
  qsizetype next = 0;
  QList<Place> places;
  const Span* previous = nullptr;
  for (const Span& span : spans) {
    // A continuation must start at x 0, on the very next line, with the same address.
    const bool wraps = previous && previous->href == span.href && previous->line + 1 == span.line && span.rect.x() < 1;
    previous = &span;
    if (wraps) {
      places.last().rects.append(span.rect);
      continue;
    }
    Place place{QUrl(span.href), span.href, {span.rect}};
    // Written links are matched in order from the last match onward, so two links to one address
    // pair off one by one. A span with no match keeps its href as both address and label.
    for (qsizetype i = next; i < written.size(); ++i) {
      // The styled text holds the address escaped, and the Text gives it back as it holds it.
      const QString address = written[i].url.toString(QUrl::FullyEncoded);
      if (address != span.href && address.toHtmlEscaped() != span.href) continue;
      place.url = written[i].url;
      place.label = written[i].label;
      next = i + 1;
      break;
    }
    places.append(place);
  }

  QVariantList result;
  for (const Place& place : places) {
    QRectF around;
    for (const QRectF& rect : place.rects) around |= rect;
    QVariantList rects;
    // Each rect is made relative to the union's top-left; the entry's own x, y, width and height
    // give the union within the paragraph.
    for (const QRectF& rect : place.rects) rects.append(box(rect.translated(-around.topLeft())));
    QVariantMap entry = box(around);
    entry.insert(QStringLiteral("url"), place.url);
    entry.insert(QStringLiteral("label"), place.label);
    entry.insert(QStringLiteral("rects"), rects);
    result.append(entry);
  }
  return result;
}

QString SettingsKit::glued(const QString& text) const { return SettingsText::gluingLastWords(text); }

QString SettingsKit::linked(const QString& text) const { return SettingsText::linked(text).value_or(QString()); }

// Example: text "1,2a5", value 10, range 0 to 100 keeps "125", clamps it to 100, and returns text
// "100", write true, value 100. Unreadable text returns write false with the current value.
QVariantMap SettingsKit::commitNumber(const QString& text, qint64 value, qint64 low, qint64 high) const {
  const NumberEntry::Commit commit = NumberEntry::commit(text, value, {low, high});
  return {{QStringLiteral("text"), commit.text},
          {QStringLiteral("write"), commit.write.has_value()},
          {QStringLiteral("value"), commit.write.value_or(value)}};
}

QString SettingsKit::abbreviatedPath(const QString& path) const { return homeAbbreviated(path); }

QString SettingsKit::lastCheckLine(const QVariant& date) const {
  const QDateTime moment = date.toDateTime();
  // An invalid or non-date variant reads as never checked.
  return SettingsText::lastCheckLine(moment.isValid() ? std::optional(moment) : std::nullopt,
                                     QDateTime::currentDateTime());
}

void SettingsKit::reveal(const QString& folder, const QString& select) {
  // An empty select means no item to select, so the folder is opened.
  PathReveal::reveal(*files_, folder, select.isEmpty() ? std::nullopt : std::optional(select));
}

}  // namespace tessalo
