/*
 * Turns a phonetic text and the deck's language into rows for the guide view: each setter stores
 * its input, signals, and calls rebuild, which asks the engine's pronunciationGuide afresh and
 * converts its rows and language into QVariant data.
 */
#include "PronunciationGuideModel.h"

#include <tessalo/engine.h>

namespace tessalo {
namespace {

QString kindOf(const GuideRow& row) {
  const QString symbol = QString::fromStdString(row.symbol);
  // The two stress symbols are tagged by symbol alone, whatever the engine's mark flag says.
  if (symbol == u"\u02C8" || symbol == u"\u02CC") return QStringLiteral("stress");
  return row.mark ? QStringLiteral("mark") : QStringLiteral("sound");
}

}  // namespace

// Builds once at construction, so rows and languageLine are filled before any input is set.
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
  // An empty language goes to the engine as no language at all.
  const std::optional<std::string> language =
      language_.isEmpty() ? std::nullopt : std::optional<std::string>(language_.toStdString());
  const PronunciationGuide guide = pronunciationGuide(pronunciation_.toStdString(), language);
  QVariantList rows;
  for (const GuideRow& row : guide.rows) {
    rows.append(QVariantMap{
        {QStringLiteral("symbol"), QString::fromStdString(row.symbol)},
        {QStringLiteral("kind"), kindOf(row)},
        {QStringLiteral("soundsLike"), row.soundsLike ? QString::fromStdString(*row.soundsLike) : QStringLiteral("Not in this guide yet.")},
        {QStringLiteral("example"), row.example ? QStringLiteral("as in ") + QString::fromStdString(*row.example) : QString()},
    });
  }
  languageLine_ = QString::fromStdString(guide.language) + QStringLiteral(" sounds, said for an English speaker");
  rows_ = rows;
  // One changed signal covers both rows and languageLine.
  emit changed();
}

}  // namespace tessalo
