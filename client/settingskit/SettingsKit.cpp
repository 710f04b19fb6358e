#include "SettingsKit.h"

#include "kit/CppOwned.h"
#include "NumberEntry.h"
#include "settingskit/SettingsText.h"

namespace tessalo {

SettingsKit::SettingsKit() : files_(std::make_unique<DesktopFileManager>()) {}

SettingsKit& SettingsKit::shared() {
  static SettingsKit* kit = new SettingsKit();
  return *kit;
}

SettingsKit* SettingsKit::create(QQmlEngine*, QJSEngine*) { return cppOwned(shared()); }

QString SettingsKit::detailForm(const QString& text, bool markup) {
  if (!markup) return QStringLiteral("plain");
  if (text.contains(QStringLiteral("[["))) return QStringLiteral("keys");
  if (text.contains(QStringLiteral("](")) && SettingsText::linked(text)) return QStringLiteral("linked");
  return QStringLiteral("plain");
}

bool SettingsKit::isOutbound(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QVariantList SettingsKit::units(const QString& text) const {
  QVariantList result;
  for (const SettingsText::Unit& unit : SettingsText::units(text)) {
    QVariantList pieces;
    for (const SettingsText::Piece& piece : unit) {
      QStringList labels;
      for (const QString& key : piece.keys) labels << SettingsText::keyLabel(key);
      static const char* kinds[] = {"words", "keys", "link"};
      pieces.append(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[int(piece.kind)])},
                                {QStringLiteral("text"), piece.text},
                                {QStringLiteral("keys"), labels},
                                {QStringLiteral("spoken"), labels.join(u' ')},
                                {QStringLiteral("url"), piece.url}});
    }
    result.append(QVariant(pieces));
  }
  return result;
}

QString SettingsKit::glued(const QString& text) const { return SettingsText::gluingLastWords(text); }

QString SettingsKit::linked(const QString& text) const { return SettingsText::linked(text).value_or(QString()); }

QVariantMap SettingsKit::commitNumber(const QString& text, qint64 value, qint64 low, qint64 high) const {
  const NumberEntry::Commit commit = NumberEntry::commit(text, value, {low, high});
  return {{QStringLiteral("text"), commit.text},
          {QStringLiteral("write"), commit.write.has_value()},
          {QStringLiteral("value"), commit.write.value_or(value)}};
}

QString SettingsKit::abbreviatedPath(const QString& path) const { return PathReveal::abbreviated(path); }

QString SettingsKit::lastCheckLine(const QVariant& date) const {
  const QDateTime moment = date.toDateTime();
  return SettingsText::lastCheckLine(moment.isValid() ? std::optional(moment) : std::nullopt,
                                     QDateTime::currentDateTime());
}

void SettingsKit::reveal(const QString& folder, const QString& select) {
  PathReveal::reveal(*files_, folder, select.isEmpty() ? std::nullopt : std::optional(select));
}

}  // namespace tessalo
