// Where the study screen reads a card aloud. This one is silent; the speech of the application
// takes its place by overriding the three members.
#pragma once

#include "models/ServerRecords.h"

#include <QObject>

namespace tessalo {

class SideSpeaker : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)

 public:
  using QObject::QObject;
  // Reads the side of the card in view: the answer side once `answerSide`.
  virtual void speak(const wire::Card& card, bool answerSide) {
    Q_UNUSED(card);
    Q_UNUSED(answerSide);
  }
  virtual void stop() {}
  virtual bool speaking() const { return false; }

 signals:
  void speakingChanged();
};

}  // namespace tessalo
