/*
 * Turns error sentences into pieces of other sentences. causeOf strips a sentence down to what
 * belongs in parentheses, and continuing lowers its first letter for use after a colon.
 * fileFailure builds a file's failure sentence, passing the system's reason through continuing.
 */
#include "ErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace tessalo {

QString causeOf(const QString& sentence) {
  QString text = sentence.trimmed();
  // An ellipsis keeps its three dots; only a single closing full stop goes.
  if (text.endsWith(u'.') && !text.endsWith(QStringLiteral("..."))) text.chop(1);
  static const QRegularExpression wrapper(QStringLiteral(R"(^The [^()]+ could not be read \((.+)\)$)"));
  const QRegularExpressionMatch match = wrapper.match(text);
  return match.hasMatch() ? match.captured(1) : text;
}

QString continuing(const QString& sentence) {
  if (sentence.isEmpty() || !sentence[0].isUpper()) return sentence;
  QStringView word(sentence);
  if (const qsizetype space = word.indexOf(u' '); space >= 0) word = word.first(space);
  // A capital or a digit past the first letter marks an acronym or a product: "HTTP", "IPv6".
  for (const QChar c : word.mid(1)) {
    if (c.isUpper() || c.isDigit()) return sentence;
  }
  qsizetype letters = 0;
  while (letters < word.size() && word[letters].isLetter()) ++letters;
  static constexpr std::array names{u"I", u"Tessalo", u"Anki", u"Linux", u"Debian", u"Qt"};
  for (const char16_t* name : names) {
    if (word.first(letters) == QStringView(name)) return sentence;
  }
  QString text = sentence;
  text[0] = text[0].toLower();
  return text;
}

QString homeAbbreviated(const QString& path) {
  const QString home = QDir::homePath();
  // A home of "/" would match every path, so nothing is shortened then.
  if (home.isEmpty() || home == QStringLiteral("/")) return path;
  if (path == home) return QStringLiteral("~");
  // The slash keeps /home/ab from being shortened when home is /home/a.
  if (path.startsWith(home + u'/')) return u'~' + path.mid(home.size());
  return path;
}

QString fileFailure(const QString& path, const QString& verb, const QString& systemReason) {
  const QFileInfo file(path);
  // The system's phrases are capitalised as if they stood alone; here they follow an opening.
  QString reason = file.isDir() ? QStringLiteral("it is a folder") : continuing(systemReason.trimmed());
  if (reason.endsWith(u'.')) reason.chop(1);
  const QString opening = QStringLiteral("The file %1 could not be %2").arg(file.fileName(), verb);
  // An empty reason gives "The file x could not be read." with no brackets.
  return reason.isEmpty() ? opening + u'.' : opening + QStringLiteral(" (") + reason + QStringLiteral(").");
}

}  // namespace tessalo
