// Everything the update window shows, worked out from the session: the masthead's kicker, title
// and version lines, the stage's content, the progress header and line, the notes as rich text
// (converted once per page: its bytes, encoding and base address), and each stage's buttons. QML
// lays these out and calls `press` with a button's action. Main thread only.
#pragma once

#include "UpdateSession.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class UpdateViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::UpdateSession* session READ session WRITE setSession NOTIFY changed)
  Q_PROPERTY(QString kicker READ kicker NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool showsVersions READ showsVersions NOTIFY changed)
  Q_PROPERTY(QString releasedLine READ releasedLine NOTIFY changed)
  Q_PROPERTY(QString currentLine READ currentLine NOTIFY changed)
  Q_PROPERTY(QString content READ content NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QString untouchedLine READ untouchedLine NOTIFY changed)
  Q_PROPERTY(QString stageWord READ stageWord NOTIFY changed)
  Q_PROPERTY(QString progressLine READ progressLine NOTIFY changed)
  Q_PROPERTY(double fraction READ fraction NOTIFY changed)
  Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
  Q_PROPERTY(bool showsNotesLink READ showsNotesLink NOTIFY changed)
  Q_PROPERTY(QString notesURL READ notesURL NOTIFY changed)
  Q_PROPERTY(bool hasNotes READ hasNotes NOTIFY changed)
  Q_PROPERTY(QString notesText READ notesText NOTIFY notesTextChanged)
  Q_PROPERTY(QString notesPlaceholder READ notesPlaceholder NOTIFY changed)
  Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
  Q_PROPERTY(QVariantList leadingButtons READ leadingButtons NOTIFY changed)
  Q_PROPERTY(QVariantList trailingButtons READ trailingButtons NOTIFY changed)
  Q_PROPERTY(QString footerText READ footerText NOTIFY changed)

 public:
  explicit UpdateViewModel(QObject* parent = nullptr);

  UpdateSession* session() const { return session_; }
  void setSession(UpdateSession* session);

  // "Update available", "Ready to install", …
  QString kicker() const;
  QString title() const;
  bool showsVersions() const;
  // "Released " and the day, when versions show and a date is known; else empty.
  QString releasedLine() const;
  // "You have v1.4" when versions show; else empty.
  QString currentLine() const;
  // Which content the stage shows: "status", "notes" or "progress".
  QString content() const;
  // The status box's sentence: checking, up to date, or the failure text.
  QString statusText() const;
  // Under a failure: the running version is untouched.
  QString untouchedLine() const;
  // "Downloading", "Unpacking", "Installing".
  QString stageWord() const;
  QString progressLine() const;
  // The bar's share, or -1 for an unknown amount.
  double fraction() const;
  // A bar shows while checking, downloading, unpacking and installing.
  bool showsProgress() const;
  bool showsNotesLink() const;
  QString notesURL() const;
  bool hasNotes() const;
  QString notesText() const { return notesText_; }
  QString notesPlaceholder() const;
  // Each {title, kind, width, key ("cancel", "default" or ""), action, leading}, leading to
  // trailing; a leading button sits before the row's flexible space.
  QVariantList buttons() const;
  QVariantList leadingButtons() const { return side(true); }
  QVariantList trailingButtons() const { return side(false); }
  // In place of buttons: "Unpacking…", "Relaunching…", or empty.
  QString footerText() const;

  // Calls the session's action of that name ("install", "later", "skip", "cancel", "close",
  // "retry", "learnMore").
  Q_INVOKABLE void press(const QString& action);
  // The close button and Escape.
  Q_INVOKABLE void requestClose();
  // A link in the notes: opens it outside when it is http, https or mailto.
  Q_INVOKABLE void openLink(const QString& link);

  // A version with a "v" before it, unless it has one.
  static QString withV(const QString& version);
  // The day in the user's locale with an abbreviated month.
  static QString day(const QDateTime& date);

 signals:
  void changed();
  void notesTextChanged();

 private:
  void refreshNotes();
  QVariantList side(bool leading) const;

  QPointer<UpdateSession> session_;
  QByteArray notesBytes_;
  QString notesEncoding_;
  QUrl notesBase_;
  bool notesConverted_ = false;
  QString notesText_;
};

}  // namespace tessalo
