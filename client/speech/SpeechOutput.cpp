#include "SpeechOutput.h"

#include <QTextToSpeech>
#include <QVoice>

namespace tessalo {

void logSpeech(const FlightRecorder::SystemLog& log, const QString& message) {
  if (log) log(FlightRecorder::logEntry(QStringLiteral("speech"), message, FlightRecorder::Level::info));
}

QString SpeechOutput::userLanguage() const {
  const QLocale system = QLocale::system();
  if (system.language() == QLocale::C) return QStringLiteral("en-US");
  return system.name().replace(u'_', u'-');
}

std::optional<VoiceInfo> SpeechOutput::voiceFor(const QString& code) const {
  const QString wanted = QString(code).replace(u'_', u'-').toLower();
  for (const VoiceInfo& voice : voices()) {
    if (voice.code.toLower() == wanted) return voice;
  }
  return std::nullopt;
}

namespace {

QString chooseEngine() {
  const QStringList engines = QTextToSpeech::availableEngines();
  QString chosen = QStringLiteral("flite");
  if (engines.contains(QLatin1String("speechd"))) {
    QTextToSpeech service(QStringLiteral("speechd"));
    if (service.state() != QTextToSpeech::Error && !service.availableLocales().isEmpty()) chosen = QStringLiteral("speechd");
  }
  if (!engines.contains(chosen)) chosen.clear();  // Qt's default, whatever it is
  logSpeech(FlightRecorder::journalOrStandardError(),
            QStringLiteral("speech engine: ") + (chosen.isEmpty() ? QStringLiteral("Qt's default") : chosen));
  return chosen;
}

}  // namespace

std::unique_ptr<QTextToSpeech> openSpeechEngine() {
  static const QString chosen = chooseEngine();
  return chosen.isEmpty() ? std::make_unique<QTextToSpeech>() : std::make_unique<QTextToSpeech>(chosen);
}

QList<VoiceInfo> engineVoices(QTextToSpeech& engine) {
  // Qt 6.4 lists the voices of the current locale only.
  const QLocale before = engine.locale();
  QList<VoiceInfo> voices;
  for (const QLocale& locale : engine.availableLocales()) {
    engine.setLocale(locale);
    const QString code = locale.name().replace(u'_', u'-');
    for (const QVoice& voice : engine.availableVoices()) voices.append(VoiceInfo::known(code, voice.name()));
  }
  engine.setLocale(before);
  return voices;
}

SystemSpeech::SystemSpeech(std::optional<QString> engine, QObject* parent)
    : SpeechOutput(parent), engineName_(std::move(engine)) {}

SystemSpeech::~SystemSpeech() = default;

QTextToSpeech& SystemSpeech::engine() const {
  if (!engine_) {
    engine_ = engineName_ ? std::make_unique<QTextToSpeech>(*engineName_) : openSpeechEngine();
    initialLocale_ = engine_->locale();
    connect(engine_.get(), &QTextToSpeech::stateChanged, this,
            [self = const_cast<SystemSpeech*>(this)](QTextToSpeech::State state) { self->stateChanged(state); });
  }
  return *engine_;
}

QList<VoiceInfo> SystemSpeech::voices() const {
  if (!voices_) voices_ = engineVoices(engine());
  return *voices_;
}

SpeechOutput::Turn SystemSpeech::say(const QString& text, const std::optional<VoiceInfo>& voice, double rate) {
  QTextToSpeech& speech = engine();
  current_.reset();  // a report of the speech this replaces is not this turn's
  if (speech.state() == QTextToSpeech::Speaking) speech.stop(QTextToSpeech::BoundaryHint::Immediate);
  if (voice) {
    // To speak in a voice, its locale comes first: the voices are listed per locale.
    speech.setLocale(QLocale(voice->code));
    for (const QVoice& offered : speech.availableVoices()) {
      if (offered.name() == voice->name) {
        speech.setVoice(offered);
        break;
      }
    }
  } else {
    speech.setLocale(initialLocale_);
  }
  speech.setRate(rate);
  const Turn turn = ++turns_;
  current_ = turn;
  started_ = false;
  speech.say(text);
  if (speech.state() == QTextToSpeech::Speaking) started_ = true;
  // An engine that cannot reach a sound server fails at once, sometimes before reporting it.
  if (speech.state() == QTextToSpeech::Error) stateChanged(QTextToSpeech::Error);
  return turn;
}

void SystemSpeech::stop() {
  current_.reset();
  if (engine_) engine_->stop(QTextToSpeech::BoundaryHint::Immediate);
}

bool SystemSpeech::speaking() const { return engine_ && engine_->state() == QTextToSpeech::Speaking; }

void SystemSpeech::stateChanged(int state) {
  if (!current_) return;
  if (state == QTextToSpeech::Speaking) {
    started_ = true;
    return;
  }
  if (state == QTextToSpeech::Error) {
    logSpeech(FlightRecorder::journalOrStandardError(),
              QStringLiteral("the speech engine failed: ") + engine_->errorString());
  } else if (!started_ || state == QTextToSpeech::Paused) {
    return;
  }
  const Turn ended = *current_;
  current_.reset();
  emit finished(ended);
}

}  // namespace tessalo
