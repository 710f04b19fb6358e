/*
 * Gathers what the pickers and the speaker need about voices and languages. Voice qualities come
 * from a name table, and the voice source is process-wide unless a tool replaces it. Base codes
 * and display names come through LocaleText. A recogniser decides whether a text is plainly in one
 * language, and voices are grouped by language and sorted by the locale's collation.
 */
#include "SpeechLanguage.h"

#include "foundation/LocaleText.h"
#include "LanguageRecognizer.h"
#include "SpeechOutput.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace tessalo {

namespace {

// flite's voices by name; every other voice is of standard quality.
VoiceInfo::Quality qualityOf(const QString& name) {
  // Lower-cased first, so "AWB" counts as enhanced.
  static const QStringList enhanced{QStringLiteral("awb"), QStringLiteral("rms"), QStringLiteral("slt")};
  return enhanced.contains(name.toLower()) ? VoiceInfo::Quality::enhanced : VoiceInfo::Quality::standard;
}

QLocale readable(const QLocale& locale) {
  // Names for the C locale come out in US English.
  return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

}  // namespace

VoiceInfo VoiceInfo::known(const QString& code, const QString& name) {
  return VoiceInfo{code, name, qualityOf(name), false};
}

QStringList SpeechVoices::languageCodes() const {
  QStringList codes;
  for (const VoiceInfo& voice : voices()) codes.append(voice.code);
  return codes;
}

namespace {

const SpeechVoices*& replacedVoices() {
  static const SpeechVoices* replaced = nullptr;
  return replaced;
}

}  // namespace

const SpeechVoices& SpeechVoices::system() {
  // A replacement wins over the engine; setting null again goes back to it.
  if (replacedVoices() != nullptr) return *replacedVoices();
  // One engine for the pickers of the whole process; it stays until the process ends.
  static const SystemSpeech* voices = new SystemSpeech;
  return *voices;
}

// Nothing to ask for: the base class's voices count as known at once.
void SpeechVoices::whenKnown(const QObject*, std::function<void()>) const {}

void SpeechVoices::replaceSystem(const SpeechVoices* voices) { replacedVoices() = voices; }

QString SpeechLanguage::base(const QString& code) { return LocaleText::baseLanguage(code); }

bool SpeechLanguage::plainlyIn(const QString& code, const QString& text, const QString& otherwise,
                               LanguageRecognizer& recognizer) {
  static const QRegularExpression separators(QStringLiteral("[\\s\\p{P}]+"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  // Runs of spaces and punctuation split words: "bonjour !" is one word, so the answer is false.
  if (text.split(separators, Qt::SkipEmptyParts).size() < 2) return false;
  const QString first = base(code);
  // Only an answer naming the first alone counts: for fr-CA against en-GB, "[fr]" gives true,
  // while "[fr][en]" or none gives false.
  return recognizer.candidates(text, first, base(otherwise)) == QStringList{first};
}

QString SpeechLanguage::displayName(const QString& code, const QLocale& locale) {
  return LocaleText::languageName(code, readable(locale)).value_or(code);
}

QList<SpeechLanguage::Group> SpeechLanguage::groups(const SpeechVoices& voices, const QLocale& given) {
  const QLocale locale = readable(given);
  QStringList codes = voices.languageCodes();
  codes.removeDuplicates();
  QHash<QString, qsizetype> groupOf;
  QList<Group> groups;
  for (const QString& code : codes) {
    // Codes group under their base language's name; a code whose base has no name forms a group
    // named by the code itself.
    const QString key = LocaleText::baseLanguageName(base(code), locale).value_or(code);
    auto found = groupOf.constFind(key);
    if (found == groupOf.constEnd()) {
      // The group's index in order of first appearance, before sorting.
      found = groupOf.insert(key, groups.size());
      groups.append(Group{key, {}});
    }
    groups[*found].choices.append(Choice{code, displayName(code, locale)});
  }
  QCollator collator(locale);
  // Numbers compare by value, so "Voice 2" sorts before "Voice 10".
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const auto byName = [&collator](const auto& a, const auto& b) { return collator.compare(a.name, b.name) < 0; };
  // Stable, so choices with equal names keep the engine's order.
  for (Group& group : groups) std::stable_sort(group.choices.begin(), group.choices.end(), byName);
  std::stable_sort(groups.begin(), groups.end(), byName);
  return groups;
}

}  // namespace tessalo
