/*
 * Splits the settings markup into drawable units, turns inline links into escaped styled text with
 * anchors, and formats key names, glued line ends and the last-check line. Both `units` and
 * `linked` walk the text with a global regex match, pass the plain stretches between matches
 * through, and handle each match by its capture groups. `UnitBuilder` collects pieces into an open
 * unit and closes it at each space, so words, key caps and link words written against each other
 * stay on one line. All functions are stateless apart from the compiled expressions, which are
 * built once on first use.
 */
#include "SettingsText.h"

#include "foundation/Build.h"

#include <QRegularExpression>

namespace tessalo::SettingsText {
namespace {

const QRegularExpression& markup() {
  // Two alternatives: group 1 is the combination inside "[[…]]"; groups 2 and 3 are the label and
  // address of "[label](address)". An address stops at ")" or white space, so "[a](b c)" does not
  // match at all.
  static const QRegularExpression expression(QStringLiteral(R"(\[\[([^\]]+)\]\]|\[([^\]]+)\]\(([^)\s]+)\))"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  return expression;
}

const QRegularExpression& inlineLink() {
  static const QRegularExpression expression(QStringLiteral(R"(\[([^\]]+)\]\(([^)\s]+)\))"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  return expression;
}

class UnitBuilder {
 public:
  // Plain text: a space ends the unit; the first word joins whatever the unit holds.
  void addText(const QString& text) {
    // A leading or trailing space yields an empty word, which adds nothing but still closes the
    // unit. For " to go" after a key cap, the key cap's unit is closed and "to" and "go" each
    // start a new one; for ".", the mark joins the key cap's unit.
    const QStringList words = text.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
      if (i > 0) close();
      if (!words[i].isEmpty()) current_.append(Piece::words(words[i]));
    }
  }
  void addPiece(const Piece& piece) { current_.append(piece); }
  // The first label word joins the open unit, so "(" written before it stays attached. The last
  // word is left open, so a "." after the link joins it as well.
  void addLink(const QString& label, const QUrl& url) {
    bool first = true;
    for (const QString& word : label.split(u' ', Qt::SkipEmptyParts)) {
      if (!first) close();
      first = false;
      current_.append(Piece::link(word, url));
    }
  }
  QList<Unit> finish() {
    close();
    return std::move(units_);
  }

 private:
  void close() {
    if (current_.isEmpty()) return;
    // `std::exchange` hands the unit over and leaves `current_` empty for the next one.
    units_.append(std::exchange(current_, {}));
  }

  QList<Unit> units_;
  Unit current_;
};

}  // namespace

QList<Unit> units(const QString& text) {
  UnitBuilder builder;
  qsizetype rest = 0;
  QRegularExpressionMatchIterator matches = markup().globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    // The plain text before each match is handed over first so the pieces stay in reading order.
    builder.addText(text.mid(rest, match.capturedStart() - rest));
    rest = match.capturedEnd();
    if (match.capturedLength(1) > 0) {
      builder.addPiece(Piece::keysOf(keyNames(match.captured(1))));
      continue;
    }
    // A link with an invalid address is dropped, label included, because `rest` has already moved
    // past the match.
    const QUrl url(match.captured(3), QUrl::StrictMode);
    if (url.isValid()) builder.addLink(match.captured(2), url);
  }
  builder.addText(text.mid(rest));
  return builder.finish();
}

QStringList keyNames(const QString& combination) {
  static const QString modifiers = QStringLiteral("⌘⌥⌃⇧");
  QStringList keys;
  qsizetype i = 0;
  while (i < combination.size() && modifiers.contains(combination[i])) keys << QString(combination[i++]);
  if (i < combination.size()) keys << combination.mid(i);
  return keys;
}

QString gluingLastWords(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& line : lines) {
    // Only the last space on each line is replaced: "a b c\nd" becomes "a b" followed by a
    // no-break space and "c", while "d" has no space and is left as it is.
    const qsizetype space = line.lastIndexOf(u' ');
    if (space >= 0) line[space] = QChar(0x00A0);
  }
  return lines.join(u'\n');
}

QString lastCheckLine(const std::optional<QDateTime>& date, const QDateTime& now, const QLocale& locale) {
  if (!date) return QStringLiteral("Not checked yet");
  const QString time = Build::whenTime(*date, locale);
  // The two dates are compared as calendar days in local time, not as a 24-hour span. Any other
  // day, whether earlier or later, falls through to the full date form.
  const QDate day = date->toLocalTime().date();
  const QDate today = now.toLocalTime().date();
  if (day == today) return QStringLiteral("Last check: Today, ") + time;
  if (day == today.addDays(-1)) return QStringLiteral("Last check: Yesterday, ") + time;
  return QStringLiteral("Last check: ") + Build::whenDay(*date, locale) + QStringLiteral(", ") + time;
}

QString keyLabel(const QString& key) { return key == QStringLiteral("⌘") ? QStringLiteral("Ctrl") : key; }

QList<Link> links(const QString& text) {
  QList<Link> found;
  QRegularExpressionMatchIterator matches = inlineLink().globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    // As in `units`, only matches whose address parses in strict mode count.
    const QUrl url(match.captured(2), QUrl::StrictMode);
    if (url.isValid()) found.append({match.captured(1), url});
  }
  return found;
}

std::optional<QString> linked(const QString& text) {
  QString styled;
  bool anyLink = false;
  qsizetype rest = 0;
  QRegularExpressionMatchIterator matches = inlineLink().globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    const QUrl url(match.captured(2), QUrl::StrictMode);
    // `rest` is left where it is, so the unmatched link's literal text is escaped together with
    // the next plain run and still appears.
    if (!url.isValid()) continue;
    styled += text.mid(rest, match.capturedStart() - rest).toHtmlEscaped();
    // The address is encoded and then HTML-escaped so that quotes or "&" cannot end the href
    // attribute.
    styled += QStringLiteral("<a href=\"") + url.toString(QUrl::FullyEncoded).toHtmlEscaped() + QStringLiteral("\">") +
              match.captured(1).toHtmlEscaped() + QStringLiteral("</a>");
    rest = match.capturedEnd();
    anyLink = true;
  }
  if (!anyLink) return std::nullopt;
  styled += text.mid(rest).toHtmlEscaped();
  // Styled text folds line feeds into spaces, and any white space, the no-break space of glued
  // words included, into a breakable space: the paragraph keeps its lines and its glue as markup.
  styled.replace(u'\n', QStringLiteral("<br>"));
  styled.replace(QChar(0x00A0), QStringLiteral("&nbsp;"));
  return styled;
}

}  // namespace tessalo::SettingsText
