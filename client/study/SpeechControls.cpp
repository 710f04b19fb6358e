/*
 * Exposes the speak button and pronunciation line for the current session: each getter reads the
 * session and its speaker afresh, and setSession rewires changed so the view refreshes on any
 * session change and whenever the speaker starts or stops.
 */
#include "SpeechControls.h"

namespace tessalo {

SpeechControls::SpeechControls(QObject* parent) : QObject(parent) {}

void SpeechControls::setSession(StudySession* session) {
  if (session_ == session) return;
  // Both links are cut before switching: the session's own, and the one to its speaker, which
  // session_->disconnect(this) does not reach.
  if (session_) session_->disconnect(this);
  disconnect(speakerWatch_);
  session_ = session;
  if (session_) {
    connect(session_, &StudySession::changed, this, &SpeechControls::changed);
    speakerWatch_ = connect(session_->speaker(), &SideSpeaker::speakingChanged, this, &SpeechControls::changed);
  }
  emit changed();
}

bool SpeechControls::speakShown() const {
  if (!session_) return false;
  const auto card = session_->currentCard();
  if (!card) return false;
  const std::optional<QString> words = session_->currentWords(*card);
  // A card whose side in view has no words, or empty words, hides the button.
  return words && !words->isEmpty();
}

bool SpeechControls::speaking() const { return session_ && session_->speaker()->speaking(); }

QString SpeechControls::speakSymbol() const {
  return speaking() ? QStringLiteral("speaker.wave.3") : QStringLiteral("speaker.wave.2");
}

QString SpeechControls::speakLabel() const {
  if (speaking()) return QStringLiteral("Stop speaking");
  // When not speaking, the label follows the side in view: the answer once revealed, else the
  // question.
  return session_ && session_->revealed() ? QStringLiteral("Speak the answer") : QStringLiteral("Speak the question");
}

QString SpeechControls::pronunciation() const {
  if (!session_) return {};
  const auto card = session_->currentCard();
  return card ? card->pronunciation.value_or(QString()) : QString();
}

QString SpeechControls::pronunciationLabel() const { return QStringLiteral("Pronunciation: ") + pronunciation(); }

QString SpeechControls::guideLanguage() const {
  return session_ ? session_->language().value_or(QString()) : QString();
}

void SpeechControls::press() {
  if (!session_) return;
  if (speaking()) {
    session_->speaker()->stop();
    return;
  }
  const auto card = session_->currentCard();
  if (!card) return;
  const std::optional<QString> words = session_->currentWords(*card);
  if (words && !words->isEmpty()) session_->say(*card, *words);
}

}  // namespace tessalo
