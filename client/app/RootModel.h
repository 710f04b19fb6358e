// What the main window shows: the settings page, the loading indicator, the failure view, the
// deck list or the welcome screen, from the settings state and the store's phase, mode and decks.
// It starts the loading of a signed-in collection, holds the sign-in sheet's flag, words the
// failure view and answers the application's changes of activity. Main thread only.
#pragma once

#include "foundation/Preferences.h"
#include "navigation/SettingsWindow.h"
#include "store/Store.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class RootModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // "settings", "loading", "failed", "deckList" or "welcome".
  Q_PROPERTY(QString content READ content NOTIFY contentChanged)
  // The loading view's line: after a few seconds of waiting on the keyring it says so.
  Q_PROPERTY(QString loadingText READ loadingText NOTIFY loadingTextChanged)
  // Why the sign-in could not be read from the keyring, as shown over any content; empty when
  // there is nothing to say.
  Q_PROPERTY(QString keyringNotice READ keyringNotice NOTIFY keyringNoticeChanged)
  Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY failureChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY failureChanged)
  Q_PROPERTY(QString retryTitle READ retryTitle NOTIFY failureChanged)
  Q_PROPERTY(QString localTitle READ localTitle CONSTANT)
  Q_PROPERTY(bool pairing READ pairing WRITE setPairing NOTIFY pairingChanged)
  Q_PROPERTY(bool creating READ creating WRITE setCreating NOTIFY creatingChanged)
  // The settings the welcome screen writes its choice to.
  Q_PROPERTY(QObject* preferences READ preferencesObject CONSTANT)

 public:
  // The application's store, settings and settings page.
  explicit RootModel(QObject* parent = nullptr);
  RootModel(Store& store, Preferences& preferences, SettingsWindowState& settings, QObject* parent = nullptr);

  QString content() const { return content_; }
  QString loadingText() const;
  QString keyringNotice() const;
  QString failureTitle() const;
  QString failureMessage() const;
  QString retryTitle() const;
  static QString localTitle() { return QStringLiteral("Use This Device Only"); }
  bool pairing() const { return pairing_; }
  QObject* preferencesObject() const { return &preferences_; }
  bool creating() const { return creating_; }
  void setCreating(bool value);
  void setPairing(bool value);

  // When the main window comes on screen: loads a signed-in collection that is not ready.
  Q_INVOKABLE void start();
  // The keyring notice's buttons: ask the keyring once more (a sign-in it now shows is loaded),
  // or put the notice away.
  Q_INVOKABLE void askKeyringAgain();
  Q_INVOKABLE void dismissKeyringNotice();
  // The failure view's first button: "Try Again" loads again; "Sign In Again" signs out and asks
  // for the sign-in sheet.
  Q_INVOKABLE void retry();
  // "Use This Device Only": signs out, which opens the collection kept on this computer.
  Q_INVOKABLE void useThisDeviceOnly();
  // Any screen's request for the sign-in sheet.
  Q_INVOKABLE void requestPairing() { setPairing(true); }
  // The welcome screen's request for the account-creation sheet.
  Q_INVOKABLE void requestCreation() { setCreating(true); }

  // A change of the application's activity: one event and a snapshot; becoming active writes
  // again what a failed write left unwritten, and syncs.
  void activityChanged(Qt::ApplicationState state);

 signals:
  void contentChanged();
  void loadingTextChanged();
  void keyringNoticeChanged();
  void failureChanged();
  void pairingChanged();
  void creatingChanged();

 private:
  void refresh();
  QCoro::Task<void> load();
  QCoro::Task<void> askAgain();
  QCoro::Task<void> syncAndPrefetch();

  Store& store_;
  Preferences& preferences_;
  SettingsWindowState& settings_;
  QString content_;
  bool pairing_ = false;
  bool creating_ = false;
  // The main window is on screen: the load it asks for waits for the store's start to end.
  bool shown_ = false;
};

}  // namespace tessalo
