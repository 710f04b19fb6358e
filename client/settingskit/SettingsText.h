// The small markup settings texts are written in ("[[⌘R]]" draws key caps, "[label](address)" an
// inline link) and the text helpers every settings control shares. Pure functions.
#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tessalo::SettingsText {

// One drawable piece of a sentence.
struct Piece {
  enum class Kind { words, keys, link };
  Kind kind = Kind::words;
  QString text;      // words: the word with its punctuation; link: one word of the label
  QStringList keys;  // keys: the keys of one combination, in order
  QUrl url;          // link: the address

  static Piece words(const QString& word) { return {Kind::words, word, {}, {}}; }
  static Piece keysOf(const QStringList& keys) { return {Kind::keys, {}, keys, {}}; }
  static Piece link(const QString& word, const QUrl& url) { return {Kind::link, word, {}, url}; }
  bool operator==(const Piece&) const = default;
};
// Pieces that stay on one line, touching.
using Unit = QList<Piece>;

// The sentence cut into units; a space ends a unit, a mark joins the word written against it, and
// every word of a link label is a link of its own. A link whose address is no URL is left out.
QList<Unit> units(const QString& text);
// The keys of a combination: each leading modifier symbol (⌘⌥⌃⇧) alone, then the rest as one key.
QStringList keyNames(const QString& combination);
// Every line's last space becomes a no-break space, so no line ends on a lone word.
QString gluingLastWords(const QString& text);
// "Not checked yet", "Last check: Today, 3:07 PM", "… Yesterday, …" (the calendar day before
// `now`'s, in local time) or "Last check: Mar 5, 3:07 PM".
QString lastCheckLine(const std::optional<QDateTime>& date, const QDateTime& now, const QLocale& locale = QLocale());

// A key as this platform names it: "⌘" reads "Ctrl"; every other key as written.
QString keyLabel(const QString& key);

// One inline link of a text: its label as written and its address.
struct Link {
  QString label;
  QUrl url;
  bool operator==(const Link&) const = default;
};
// The text's inline links with a valid address, in the order they are written.
QList<Link> links(const QString& text);

// Inline links ("[label](address)") as styled text: everything escaped, each link an <a href>
// run. Absent when the text holds no link with a valid address; the caller shows it plain.
std::optional<QString> linked(const QString& text);

}  // namespace tessalo::SettingsText
