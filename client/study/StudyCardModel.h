// The current card of a study session as the card area draws it: the faces and their emphasis
// key, which pieces stand before and after the reveal, the deck line of a mixed session, the
// picture and its side, the picture card's boxes, the illustration, the save notice and the place
// of the problem row. Worked out again on every change of the session.
#pragma once

#include "StudySession.h"

#include <QRectF>
#include <QUrl>
#include <QVariantList>

namespace tessalo {

class StudyCardModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::StudySession* session READ session WRITE setSession NOTIFY changed)
  Q_PROPERTY(bool present READ present NOTIFY changed)
  Q_PROPERTY(bool picture READ picture NOTIFY changed)
  Q_PROPERTY(QString question READ question NOTIFY changed)
  Q_PROPERTY(int questionSize READ questionSize NOTIFY changed)
  Q_PROPERTY(double questionSpacing READ questionSpacing NOTIFY changed)
  Q_PROPERTY(QString answer READ answer NOTIFY changed)
  Q_PROPERTY(QString emphasis READ emphasis NOTIFY changed)
  Q_PROPERTY(bool answerShown READ answerShown NOTIFY changed)
  Q_PROPERTY(QString deckLine READ deckLine NOTIFY changed)
  Q_PROPERTY(QString deckLabel READ deckLabel NOTIFY changed)
  Q_PROPERTY(QString pronunciation READ pronunciation NOTIFY changed)
  Q_PROPERTY(bool pronunciationAbove READ pronunciationAbove NOTIFY changed)
  Q_PROPERTY(bool pronunciationBelow READ pronunciationBelow NOTIFY changed)
  Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY changed)
  Q_PROPERTY(bool pictureOnQuestion READ pictureOnQuestion NOTIFY changed)
  Q_PROPERTY(bool pictureOnAnswer READ pictureOnAnswer NOTIFY changed)
  Q_PROPERTY(double pictureAspect READ pictureAspect NOTIFY changed)
  Q_PROPERTY(QVariantList askedBoxes READ askedBoxes NOTIFY changed)
  Q_PROPERTY(QVariantList otherBoxes READ otherBoxes NOTIFY changed)
  Q_PROPERTY(bool larkShown READ larkShown NOTIFY changed)
  Q_PROPERTY(QString larkHeader READ larkHeader NOTIFY changed)
  Q_PROPERTY(QString larkCaption READ larkCaption NOTIFY changed)
  Q_PROPERTY(bool problemRow READ problemRow NOTIFY changed)
  Q_PROPERTY(bool fixBoxes READ fixBoxes NOTIFY changed)
  Q_PROPERTY(QString noteId READ noteId NOTIFY changed)
  Q_PROPERTY(int insetX READ insetX NOTIFY changed)
  Q_PROPERTY(int insetY READ insetY NOTIFY changed)
  Q_PROPERTY(int minimumHeight READ minimumHeight CONSTANT)

 public:

  explicit StudyCardModel(QObject* parent = nullptr);

  StudySession* session() const { return session_; }
  void setSession(StudySession* session);

  bool present() const { return card_.has_value(); }
  bool picture() const;
  QString question() const;
  int questionSize() const;
  double questionSpacing() const;
  QString answer() const;
  QString emphasis() const;
  bool answerShown() const;
  QString deckLine() const;
  QString deckLabel() const;
  QString pronunciation() const;
  bool pronunciationAbove() const;
  bool pronunciationBelow() const;
  QUrl pictureUrl() const;
  bool pictureOnQuestion() const;
  bool pictureOnAnswer() const;
  double pictureAspect() const;
  QVariantList askedBoxes() const;
  QVariantList otherBoxes() const;
  bool larkShown() const;
  QString larkHeader() const;
  QString larkCaption() const;
  bool problemRow() const;
  bool fixBoxes() const;
  QString noteId() const;
  int insetX() const { return picture() ? 14 : 28; }
  int insetY() const { return picture() ? 14 : 40; }
  // No size class is reported on a desktop.
  int minimumHeight() const { return 220; }

  // The illustration's upper-case line: the label and link that are present and not empty.
  static QString larkLine(const wire::Card::Lark& lark);

 signals:
  void changed();

 private:
  void refresh();
  bool revealed() const { return session_ && session_->revealed(); }

  QPointer<StudySession> session_;
  std::optional<Server::Card> card_;
};

}  // namespace tessalo
