/*
 * Lists the languages of the installed speech voices for a picker. Codes lose their repeats, and
 * each joins a group keyed by the localized name of its base language. Groups, and the choices
 * inside each group, are then sorted with a collator of the given locale.
 */
#include "SpeechLanguage.h"

#include "LocaleText.h"

#include <QCollator>
#include <QHash>
#include <QTextToSpeech>

#include <algorithm>

namespace tessalo {

namespace {

class SystemVoices final : public SpeechVoices {
 public:
  QStringList languageCodes() const override {
    // A fresh engine is made on each call, so newly installed voices show up.
    QTextToSpeech speech;
    QStringList codes;
    // Qt names locales with an underscore; the hyphen gives the "en-US" form.
    for (const QLocale& locale : speech.availableLocales()) codes.append(locale.name().replace(u'_', u'-'));
    return codes;
  }
};

QLocale readable(const QLocale& locale) {
  // The C locale has no names for languages, so US English names are used in its place.
  return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

}  // namespace

const SpeechVoices& SpeechVoices::system() {
  static const SystemVoices voices;
  return voices;
}

QString SpeechLanguage::base(const QString& code) { return LocaleText::baseLanguage(code); }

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
    // A code whose base language has no name becomes its own key, so such codes do not share a
    // group.
    const QString key = LocaleText::baseLanguageName(base(code), locale).value_or(code);
    auto found = groupOf.constFind(key);
    if (found == groupOf.constEnd()) {
      // groupOf maps each key to its index in groups, so the choices of one language gather in one
      // group.
      found = groupOf.insert(key, groups.size());
      groups.append(Group{key, {}});
    }
    groups[*found].choices.append(Choice{code, displayName(code, locale)});
  }
  QCollator collator(locale);
  // Numeric mode orders "2" before "10"; the stable sorts keep equal names in the order they were
  // found.
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const auto byName = [&collator](const auto& a, const auto& b) { return collator.compare(a.name, b.name) < 0; };
  for (Group& group : groups) std::stable_sort(group.choices.begin(), group.choices.end(), byName);
  std::stable_sort(groups.begin(), groups.end(), byName);
  return groups;
}

}  // namespace tessalo
