/*
 * Runs QTextToSpeech for SystemSpeech on the speech thread. open and say open the engine lazily,
 * and every call ends by emitting answered. opened carries the voice list once, and ended closes a
 * turn. A turn ends when the engine fails, or when it leaves Speaking for any state but Paused.
 */
#include "SpeechWorker.h"

#include "SpeechOutput.h"

#include <QVoice>

namespace tessalo {

SpeechWorker::SpeechWorker(std::optional<QString> engineName, std::shared_ptr<const std::atomic<Turn>> wanted)
    : engineName_(std::move(engineName)), wanted_(std::move(wanted)) {}

SpeechWorker::~SpeechWorker() = default;

QTextToSpeech& SpeechWorker::engine() {
  if (!engine_) {
    engine_ = engineName_ ? std::make_unique<QTextToSpeech>(*engineName_) : openSpeechEngine();
    // Kept so that a say without a voice goes back to the engine's own locale.
    initialLocale_ = engine_->locale();
    connect(engine_.get(), &QTextToSpeech::stateChanged, this, &SpeechWorker::stateChanged);
    emit opened(engineVoices(*engine_));
  }
  return *engine_;
}

void SpeechWorker::open() {
  engine();
  emit answered();
}

void SpeechWorker::say(Turn turn, const QString& text, const std::optional<VoiceInfo>& voice, double rate) {
  engine();
  // A turn stopped or replaced while it waited here is dropped, yet still answered.
  if (wanted_->load() == turn) speak(turn, text, voice, rate);
  emit answered();
}

void SpeechWorker::speak(Turn turn, const QString& text, const std::optional<VoiceInfo>& voice, double rate) {
  QTextToSpeech& speech = *engine_;
  current_.reset();  // a report of the speech this replaces is not this turn's
  if (speech.state() == QTextToSpeech::Speaking) speech.stop(QTextToSpeech::BoundaryHint::Immediate);
  if (voice) {
    // To speak in a voice, its locale comes first: the voices are listed per locale.
    speech.setLocale(QLocale(voice->code));
    // No match leaves whatever voice the engine holds for that locale.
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
  current_ = turn;
  started_ = false;
  speech.say(text);
  // The engine may already be speaking on return, so started_ is set here as well.
  if (speech.state() == QTextToSpeech::Speaking) started_ = true;
  // An engine that cannot reach a sound server fails at once, sometimes before reporting it.
  if (speech.state() == QTextToSpeech::Error) stateChanged(QTextToSpeech::Error);
}

void SpeechWorker::stop() {
  // Cleared first, so the state change the stop causes ends no turn.
  current_.reset();
  if (engine_) engine_->stop(QTextToSpeech::BoundaryHint::Immediate);
  emit answered();
}

void SpeechWorker::stateChanged(QTextToSpeech::State state) {
  if (!current_) return;
  if (state == QTextToSpeech::Speaking) {
    started_ = true;
    return;
  }
  QString failure;
  if (state == QTextToSpeech::Error) {
    failure = engine_->errorString();
    if (failure.isEmpty()) failure = QStringLiteral("no reason given");
  } else if (!started_ || state == QTextToSpeech::Paused) {
    return;
  }
  const Turn turn = *current_;
  current_.reset();
  emit ended(turn, failure);
}

}  // namespace tessalo
