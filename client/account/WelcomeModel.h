// The welcome screen: the requests for the account-creation and sign-in sheets, which the main
// window holds (this screen goes as soon as the store turns paired, while a sheet must stay until
// the hand-over is behind), and the choice to stay on this computer, written through the shell's
// settings so the main window swaps at once. Main thread only.
#pragma once

#include "foundation/Preferences.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class WelcomeModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The shell's settings object (a Preferences); the application's when none is given.
  Q_PROPERTY(QObject* preferences READ preferences WRITE setPreferences NOTIFY preferencesChanged)

 public:
  explicit WelcomeModel(QObject* parent = nullptr);

  Preferences* preferences() const { return preferences_; }
  void setPreferences(QObject* preferences);
  Q_INVOKABLE void createAccount();
  Q_INVOKABLE void signIn();
  Q_INVOKABLE void useWithoutAccount();

 signals:
  void preferencesChanged();

 private:
  QPointer<Preferences> preferences_;
};

}  // namespace tessalo
