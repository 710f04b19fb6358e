// The languages of the installed speech voices, named and grouped by language for the deck
// editor's picker, and the language part of a code for comparing languages.
#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace tessalo {

// The engine's voices as far as languages go, so tests need no speech engine.
class SpeechVoices {
 public:
  virtual ~SpeechVoices() = default;
  // The language identifier of each installed voice ("en-US"), repeats allowed.
  virtual QStringList languageCodes() const = 0;
  // The voices of the platform's speech engine.
  static const SpeechVoices& system();
};

class SpeechLanguage {
 public:
  struct Choice {
    QString code;
    QString name;
    bool operator==(const Choice&) const = default;
  };
  struct Group {
    QString name;
    QList<Choice> choices;
    bool operator==(const Group&) const = default;
  };

  // Asks the voices afresh at each call; empty without voices.
  static QList<Group> groups(const SpeechVoices& voices = SpeechVoices::system(),
                             const QLocale& locale = QLocale());
  // The language subtag: es-MX and es_419 give es, zh-Hant-TW gives zh; else the code lower-cased.
  static QString base(const QString& code);
  // The locale's name for the whole identifier, else the identifier itself.
  static QString displayName(const QString& code, const QLocale& locale = QLocale());
};

}  // namespace tessalo
