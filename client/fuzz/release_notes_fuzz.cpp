// Release notes come from the network: whatever the bytes, the rich text made from them keeps no
// script, no element that fetches, no event handler, and only http, https or mailto links.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "updates/ReleaseNotes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray html(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = tessalo::ReleaseNotes::richText(html, {}, QUrl(QStringLiteral("https://tessalo.app/notes/")));
  // The head holds the sanitiser's own style sheet, the same whatever the notes; the notes follow.
  static const QString head = QStringLiteral("</head><body>");
  const qsizetype body = text.indexOf(head);
  if (body < 0 || text.left(body).count(u'<') != 4) std::abort();
  const QString lower = text.mid(body + head.size()).toLower();
  // Text is escaped, so every "<" left opens a tag the sanitiser wrote.
  for (const char* banned : {"<script", "<img", "<iframe", "<style", "<object", "<embed", "<a href=\"javascript",
                             "<a href=\"file", "<a href=\"data"}) {
    if (lower.contains(QLatin1String(banned))) std::abort();
  }
  static const QRegularExpression handler(QStringLiteral("<[^>]*\\son\\w*="));
  if (handler.match(lower).hasMatch()) std::abort();
  return 0;
}
