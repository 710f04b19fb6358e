// The two controls of the study card that deal with how it sounds: the speak button, which reads
// the side in view aloud and stops reading when pressed again, and the pronunciation line, which
// opens the pronunciation guide. Follows the session and its speaker.
#pragma once

#include "StudySession.h"

#include <QMetaObject>

namespace tessalo {

class SpeechControls : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::StudySession* session READ session WRITE setSession NOTIFY changed)
  Q_PROPERTY(bool speakShown READ speakShown NOTIFY changed)
  Q_PROPERTY(bool speaking READ speaking NOTIFY changed)
  Q_PROPERTY(QString speakSymbol READ speakSymbol NOTIFY changed)
  Q_PROPERTY(QString speakLabel READ speakLabel NOTIFY changed)
  Q_PROPERTY(QString pronunciation READ pronunciation NOTIFY changed)
  Q_PROPERTY(QString pronunciationLabel READ pronunciationLabel NOTIFY changed)
  Q_PROPERTY(QString guideLanguage READ guideLanguage NOTIFY changed)

 public:
  explicit SpeechControls(QObject* parent = nullptr);

  StudySession* session() const { return session_; }
  void setSession(StudySession* session);

  // The side in view has words to read.
  bool speakShown() const;
  bool speaking() const;
  QString speakSymbol() const;
  QString speakLabel() const;
  QString pronunciation() const;
  QString pronunciationLabel() const;
  // The deck's language as the deck stores it; empty without one.
  QString guideLanguage() const;

  // Stops the speaker while it speaks, whatever started it; otherwise reads the side in view.
  Q_INVOKABLE void press();

 signals:
  void changed();

 private:
  QPointer<StudySession> session_;
  QMetaObject::Connection speakerWatch_;
};

}  // namespace tessalo
