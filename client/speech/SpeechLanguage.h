// The languages of the installed speech voices, named and grouped by language for the deck
// editor's picker, the language part of a code for comparing languages, and whether a text is
// plainly written in one of two languages.
#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessalo {

class LanguageRecognizer;

// One voice of the speech engine. Qt reports no quality, so it comes from a table of our own.
struct VoiceInfo {
  enum class Quality { standard, enhanced, premium };

  QString code;  // the voice's language identifier, "en-US"
  QString name;  // the engine's name for the voice
  Quality quality = Quality::standard;
  bool novelty = false;  // a joke or effect voice: never chosen to read a card

  bool operator==(const VoiceInfo&) const = default;
  // The engine's voice with the quality our table gives its name.
  static VoiceInfo known(const QString& code, const QString& name);
};

// The engine's voices, so tests need no speech engine. The speaker and the pickers read this one
// list. A speech service can take long to answer, or never answer, so the system's voices are
// asked for in the background: until they are known the list is empty.
class SpeechVoices {
 public:
  virtual ~SpeechVoices() = default;
  // Every installed voice, in the engine's order; empty while they are not known.
  virtual QList<VoiceInfo> voices() const = 0;
  // Whether `voices` is the engine's answer, or all there will be from an engine that did not
  // answer in time.
  virtual bool known() const { return true; }
  // Asks for the voices, and calls `then` on the context's thread once they are known, unless the
  // context has gone by then. Does nothing when they are known already.
  virtual void whenKnown(const QObject* context, std::function<void()> then) const;
  // The language identifier of each installed voice ("en-US"), repeats allowed.
  QStringList languageCodes() const;
  // The voices of the platform's speech engine.
  static const SpeechVoices& system();
  // Tools that draw screens put a fixed list in the engine's place for every later `system()`, so
  // that a picker offers the same languages on every machine; the application never calls it.
  static void replaceSystem(const SpeechVoices* voices);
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
  // True when the text has at least two words and the recogniser, choosing between the two
  // codes' languages, finds only the first.
  static bool plainlyIn(const QString& code, const QString& text, const QString& otherwise,
                        LanguageRecognizer& recognizer);
};

}  // namespace tessalo
