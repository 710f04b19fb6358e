// Where the study screen reads a card aloud. This one is silent; the application's speech
// (CardSpeaker) takes its place by overriding the members.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessalo {

class SideSpeaker : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)

 public:
  using QObject::QObject;
  // Reads the text in the deck's language (a locale code such as "fr" or "es-MX"); `side`
  // ("question" or "answer") only names it in the log.
  virtual void speak(const QString& text, const std::optional<QString>& language, const QString& side);
  // Plays the recording of the side's first paragraph, then reads `rest`; reads `whole` instead
  // when the recording cannot be had or played.
  virtual void speakWord(const QUrl& url, const QString& rest, const QString& whole,
                         const std::optional<QString>& language, const QString& side);
  virtual void stop() {}
  virtual bool speaking() const { return false; }

 signals:
  void speakingChanged();
};

}  // namespace tessalo
