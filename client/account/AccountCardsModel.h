// The Account pane's cards: who is signed in and where, the notice when the service no longer
// knows this computer, the account's devices and its pages on the web; signed out, the way in.
// While the cards show, the account model is refreshed whenever the stored e-mail address changes.
// The keyring is read on the store's changes and on showing, not on every draw. Main thread only.
#pragma once

#include "AccountStatus.h"
#include "SettingsFacts.h"
#include "settingskit/SettingsActions.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessalo {

class AccountCardsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(tessalo::SettingsActions* actions READ actions WRITE setActions NOTIFY actionsChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QString initial READ initial NOTIFY changed)
  Q_PROPERTY(QString address READ address NOTIFY changed)
  Q_PROPERTY(QString serverLine READ serverLine NOTIFY changed)
  Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY changed)
  Q_PROPERTY(QString thisDeviceTitle READ thisDeviceTitle CONSTANT)
  Q_PROPERTY(QString thisDeviceDetail READ thisDeviceDetail NOTIFY changed)
  Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
  Q_PROPERTY(QString devicesTitle READ devicesTitle NOTIFY changed)
  Q_PROPERTY(QString devicesDetail READ devicesDetail NOTIFY changed)
  Q_PROPERTY(QString accountDetail READ accountDetail NOTIFY changed)
  Q_PROPERTY(QUrl devicesURL READ devicesURL NOTIFY changed)
  Q_PROPERTY(QUrl accountURL READ accountURL NOTIFY changed)
  Q_PROPERTY(QUrl deleteURL READ deleteURL NOTIFY changed)
  Q_PROPERTY(QString signedOutNote READ signedOutNote CONSTANT)
  Q_PROPERTY(QString notSignedInDetail READ notSignedInDetail CONSTANT)
  Q_PROPERTY(QString haveAccountDetail READ haveAccountDetail NOTIFY changed)
  Q_PROPERTY(QUrl signUpURL READ signUpURL CONSTANT)

 public:
  explicit AccountCardsModel(QObject* parent = nullptr);

  Store* store() const { return store_; }
  void setStore(Store* store);
  SettingsActions* actions() const { return actions_; }
  void setActions(SettingsActions* actions);
  // True while the cards are on screen.
  bool active() const { return active_; }
  void setActive(bool active);
  // The model the cards show and refresh; the application's unless a test gives its own.
  void setStatus(AccountStatus* status);

  bool signedIn() const { return facts_.signedIn; }
  QString initial() const;
  QString address() const;
  QString serverLine() const;
  bool sessionExpired() const { return facts_.sessionExpired; }
  static QString thisDeviceTitle() { return QStringLiteral("This computer"); }
  QString thisDeviceDetail() const;
  QVariantList devices() const;
  QString devicesTitle() const;
  QString devicesDetail() const;
  QString accountDetail() const;
  QUrl devicesURL() const { return WebLinks::account(facts_.serverURL, QStringLiteral("devices")); }
  QUrl accountURL() const { return WebLinks::account(facts_.serverURL, QStringLiteral("account")); }
  QUrl deleteURL() const { return WebLinks::account(facts_.serverURL, QStringLiteral("delete")); }
  static QString signedOutNote();
  static QString notSignedInDetail();
  QString haveAccountDetail() const;
  static QUrl signUpURL() { return WebLinks::signUp(); }

  // The service's address as the texts name it: its host, without scheme or port.
  QString serviceHost() const;
  // The other devices, in the service's order; the cards show the first `shownDevices`.
  QList<AccountInfo::Device> otherDevices() const;
  // "Sign In…" of the notice: signs out, empties the model, opens the sign-in sheet.
  Q_INVOKABLE void signInAgain();

  static constexpr int shownDevices = 6;
  // Sync times are written in this zone and locale; tests fix both.
  QTimeZone zone = QTimeZone::systemTimeZone();
  QLocale locale;

 signals:
  void storeChanged();
  void actionsChanged();
  void activeChanged();
  void changed();

 private:
  void rebuild();
  QString deviceDetail(const AccountInfo::Device& device) const;

  QPointer<Store> store_;
  QPointer<SettingsActions> actions_;
  QPointer<AccountStatus> status_;
  bool active_ = false;
  SettingsFacts facts_;
  // The e-mail the last refresh was started for; unset before the first.
  std::optional<std::optional<QString>> refreshedFor_;
};

// One device's icon for its platform word.
QString deviceIcon(const QString& platform);

}  // namespace tessalo
