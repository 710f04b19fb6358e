#include "PronunciationGuideModel.h"

#include <tessalo/engine.h>

namespace tessalo {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QString kindOf(const GuideRow& row) {
  const QString symbol = qs(row.symbol);
  if (symbol == u"\u02C8" || symbol == u"\u02CC") return QStringLiteral("stress");
  return row.mark ? QStringLiteral("mark") : QStringLiteral("sound");
}

}  // namespace

PronunciationGuideModel::PronunciationGuideModel(QObject* parent) : QObject(parent) { rebuild(); }

void PronunciationGuideModel::setPronunciation(const QString& text) {
  if (pronunciation_ == text) return;
  pronunciation_ = text;
  emit inputsChanged();
  rebuild();
}

void PronunciationGuideModel::setLanguage(const QString& language) {
  if (language_ == language) return;
  language_ = language;
  emit inputsChanged();
  rebuild();
}

void PronunciationGuideModel::rebuild() {
  const std::optional<std::string> language =
      language_.isEmpty() ? std::nullopt : std::optional<std::string>(language_.toStdString());
  const PronunciationGuide guide = pronunciationGuide(pronunciation_.toStdString(), language);
  QVariantList rows;
  for (const GuideRow& row : guide.rows) {
    rows.append(QVariantMap{
        {QStringLiteral("symbol"), qs(row.symbol)},
        {QStringLiteral("kind"), kindOf(row)},
        {QStringLiteral("soundsLike"), row.soundsLike ? qs(*row.soundsLike) : QStringLiteral("Not in this guide yet.")},
        {QStringLiteral("example"), row.example ? QStringLiteral("as in ") + qs(*row.example) : QString()},
    });
  }
  languageLine_ = qs(guide.language) + QStringLiteral(" sounds, said for an English speaker");
  rows_ = rows;
  emit changed();
}

}  // namespace tessalo
