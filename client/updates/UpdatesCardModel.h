// Everything the Updates card shows and does: its status line and the detail under it, the
// "Check Now" button, the row of an offered update, and the two automatic switches. The switch
// positions are read from the controls once, when the controls are first given, and only the
// card's own flips move them after that. Main thread only.
#pragma once

#include "settingskit/SettingsActions.h"
#include "UpdateControls.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tessalo {

class UpdatesCardModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::UpdateControls* controls READ controls WRITE setControls NOTIFY controlsChanged)
  Q_PROPERTY(tessalo::SettingsActions* actions READ actions WRITE setActions NOTIFY actionsChanged)
  Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
  Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY changed)
  Q_PROPERTY(bool checkShown READ checkShown NOTIFY changed)
  Q_PROPERTY(QString checkTitle READ checkTitle NOTIFY changed)
  Q_PROPERTY(bool checkEnabled READ checkEnabled NOTIFY changed)
  Q_PROPERTY(bool updateShown READ updateShown NOTIFY changed)
  Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY changed)
  Q_PROPERTY(QString updateDetail READ updateDetail NOTIFY changed)
  Q_PROPERTY(bool notesShown READ notesShown NOTIFY changed)
  Q_PROPERTY(QUrl notesURL READ notesURL NOTIFY changed)
  Q_PROPERTY(bool installShown READ installShown NOTIFY changed)
  Q_PROPERTY(QString installTitle READ installTitle NOTIFY changed)
  Q_PROPERTY(bool checks READ checks NOTIFY changed)
  Q_PROPERTY(bool downloads READ downloads NOTIFY changed)
  Q_PROPERTY(bool checksEnabled READ checksEnabled NOTIFY changed)
  Q_PROPERTY(bool downloadsEnabled READ downloadsEnabled NOTIFY changed)
  Q_PROPERTY(QString downloadsDetail READ downloadsDetail NOTIFY changed)

 public:
  static inline const QString developmentSentence =
      QStringLiteral("Tessalo Dev, the development build, never updates itself.");
  static inline const QString cannotUpdateSentence =
      QStringLiteral("This copy cannot update itself. Install it in a folder you can write to first.");

  explicit UpdatesCardModel(QObject* parent = nullptr);

  UpdateControls* controls() const { return controls_; }
  void setControls(UpdateControls* controls);
  SettingsActions* actions() const { return actions_; }
  void setActions(SettingsActions* actions);
  // The time the last-check line is measured from; tests fix it.
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

  QString statusLine() const;
  QString statusDetail() const;
  bool checkShown() const;
  QString checkTitle() const;
  bool checkEnabled() const;
  bool updateShown() const;
  QString updateTitle() const;
  QString updateDetail() const;
  bool notesShown() const;
  QUrl notesURL() const;
  bool installShown() const;
  QString installTitle() const;
  bool checks() const { return checks_; }
  bool downloads() const { return downloads_; }
  bool checksEnabled() const;
  bool downloadsEnabled() const;
  QString downloadsDetail() const;

  Q_INVOKABLE void check();
  Q_INVOKABLE void install();
  // Store the switch's new position, then report it saved.
  Q_INVOKABLE void setChecks(bool on);
  Q_INVOKABLE void setDownloads(bool on);

 signals:
  void controlsChanged();
  void actionsChanged();
  void changed();

 private:
  const UpdateControls& shown() const { return controls_ ? *controls_ : UpdateControls::none(); }
  UpdateControls& used() { return controls_ ? *controls_ : UpdateControls::none(); }
  void saved();

  QPointer<UpdateControls> controls_;
  QPointer<SettingsActions> actions_;
  bool switchesRead_ = false;
  bool checks_ = false;
  bool downloads_ = false;
};

}  // namespace tessalo
