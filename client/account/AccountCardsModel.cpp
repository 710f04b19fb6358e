/*
 * Backs the Account pane's cards by joining two sources: `facts_`, rebuilt from the store on its
 * mode, session-expiry and phase signals and whenever the store or the active flag changes, and
 * the account read from the server, held by an `AccountStatus`. Every rebuild and every
 * `infoChanged` from the status emits `changed`, so QML rereads all dependent properties at once.
 * While the cards are active, `rebuild` starts one status refresh per stored e-mail address. Where
 * both sources give an answer, the text getters prefer the server's.
 */
#include "AccountCardsModel.h"

#include "foundation/LocaleText.h"

namespace tessalo {

// Three platform words get their own icon names; any other word, empty included, gets the desktop
// icon.
QString deviceIcon(const QString& platform) {
  if (platform == QLatin1String("macos")) return QStringLiteral("laptopcomputer");
  if (platform == QLatin1String("ios")) return QStringLiteral("iphone");
  if (platform == QLatin1String("ipados")) return QStringLiteral("ipad");
  return QStringLiteral("desktopcomputer");
}

AccountCardsModel::AccountCardsModel(QObject* parent)
    : QObject(parent), locale(LocaleText::userLocale()) {
  // Uses the shared status from the start, so `changed` follows server answers before any test or
  // caller sets another.
  setStatus(&AccountStatus::shared());
}

void AccountCardsModel::setStore(Store* store) {
  if (store_ == store) return;
  // Drops every connection from the old store to this model, so a replaced store can no longer
  // trigger `rebuild`.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    for (auto signal : {&Store::modeChanged, &Store::sessionExpiredChanged, &Store::phaseChanged}) {
      connect(store_, signal, this, &AccountCardsModel::rebuild);
    }
  }
  emit storeChanged();
  // Runs even when the store is set to null, which resets `facts_` to defaults.
  rebuild();
}

void AccountCardsModel::setActions(SettingsActions* actions) {
  if (actions_ == actions) return;
  actions_ = actions;
  emit actionsChanged();
}

void AccountCardsModel::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Going inactive forgets the last address, so the next showing refreshes again even if the
  // address is the same.
  if (!active_) refreshedFor_.reset();
  emit activeChanged();
  rebuild();
}

void AccountCardsModel::setStatus(AccountStatus* status) {
  if (status_ == status) return;
  if (status_) disconnect(status_, nullptr, this, nullptr);
  status_ = status;
  // Forwarded as `changed` rather than `rebuild`, so a server answer redraws the cards without
  // starting another refresh.
  if (status_) connect(status_, &AccountStatus::infoChanged, this, &AccountCardsModel::changed);
  emit changed();
}

void AccountCardsModel::rebuild() {
  facts_ = store_ ? SettingsFacts::of(*store_) : SettingsFacts{};
  emit changed();
  if (!active_ || !store_ || !status_) return;
  // One refresh when the cards appear and one whenever the stored address changes.
  if (refreshedFor_ && *refreshedFor_ == facts_.email) return;
  refreshedFor_ = facts_.email;
  // Passes force false, so the status may still skip the read if it read this address recently;
  // results arrive through the status's signals, not through the returned task.
  status_->refresh(store_->credentials(), false);
}

QString AccountCardsModel::serviceHost() const { return tessalo::serviceHost(store_); }

QString AccountCardsModel::initial() const {
  // "?" stands in when the store has no address.
  return facts_.email ? AccountStatus::initialOf(*facts_.email) : QStringLiteral("?");
}

QString AccountCardsModel::address() const {
  if (status_ && status_->info()) return status_->info()->email;
  // The server's address wins over the stored one; "This device" only when neither exists.
  return facts_.email.value_or(QStringLiteral("This device"));
}

QString AccountCardsModel::serverLine() const {
  const QString service = serviceHost();
  const QString host = facts_.serverHost.value_or(service);
  // A stored host equal to the service host gives one short sentence; any other host names both.
  if (host == service) return QStringLiteral("On ") + host + QStringLiteral(".");
  return QStringLiteral("On ") + host + QStringLiteral(", a server other than ") + service + QStringLiteral(".");
}

QString AccountCardsModel::thisDeviceDetail() const {
  QString name;
  if (status_ && status_->info()) {
    for (const auto& device : status_->info()->devices) {
      if (device.this_device) {
        name = device.name;
        break;
      }
    }
  }
  // Falls back first to the store's device name, then to "Computer", when the server lists no
  // device marked as this one.
  if (name.isEmpty() && store_) name = store_->services().deviceName;
  if (name.isEmpty()) name = QStringLiteral("Computer");
  return name + QStringLiteral(". Signing out ends its sign-in on the server too.");
}

QList<AccountInfo::Device> AccountCardsModel::otherDevices() const {
  QList<AccountInfo::Device> others;
  // With no server answer the list is empty, so the title and detail texts switch to their
  // no-devices wording.
  if (!status_ || !status_->info()) return others;
  for (const auto& device : status_->info()->devices) {
    if (!device.this_device) others.append(device);
  }
  return others;
}

QString AccountCardsModel::deviceDetail(const AccountInfo::Device& device) const {
  const QString kind = AccountStatus::kind(device.platform);
  if (!device.last_synced_at_ms) return kind + QStringLiteral(", not synced yet.");
  return kind + QStringLiteral(", synced ") +
         LocaleText::skeleton(*device.last_synced_at_ms, QStringLiteral("MMMdjmm"), zone, locale) + QStringLiteral(".");
}

QVariantList AccountCardsModel::devices() const {
  QVariantList rows;
  // Takes at most the first `shownDevices` entries, fewer if there are fewer; the keys name,
  // detail and icon are what QML reads.
  for (const auto& device : otherDevices().mid(0, shownDevices)) {
    rows.append(QVariantMap{{QStringLiteral("name"), device.name},
                            {QStringLiteral("detail"), deviceDetail(device)},
                            {QStringLiteral("icon"), deviceIcon(device.platform)}});
  }
  return rows;
}

QString AccountCardsModel::devicesTitle() const {
  return otherDevices().isEmpty() ? QStringLiteral("Your other devices") : QStringLiteral("Signing one out");
}

QString AccountCardsModel::devicesDetail() const {
  if (otherDevices().isEmpty()) {
    return QStringLiteral("Sign in at ") + serviceHost() + QStringLiteral(", and each device you use shows here.");
  }
  return QStringLiteral("From Settings on ") + serviceHost() +
         QStringLiteral(". It stops syncing at once and keeps studying from its own copy.");
}

QString AccountCardsModel::accountDetail() const {
  return QStringLiteral("Changed in Settings on ") + serviceHost() + QStringLiteral(", where the account lives.");
}

QString AccountCardsModel::signedOutNote() {
  return QStringLiteral("Signing in brings the decks and cards you made here along, and keeps this computer's copy "
                        "either way.");
}

QString AccountCardsModel::notSignedInDetail() {
  return QStringLiteral("Tessalo works on this computer with no account. An account adds sync, the web client, and "
                        "the shared catalog.");
}

QString AccountCardsModel::haveAccountDetail() const {
  return QStringLiteral("Sign in with your ") + serviceHost() + QStringLiteral(" email and password.");
}

void AccountCardsModel::signInAgain() {
  if (store_) store_->signOut();
  // Clearing the status bumps its generation, so an answer from a read still running for the old
  // sign-in is discarded instead of filling the cards again.
  if (status_) status_->clear();
  if (actions_) actions_->signIn();
}

}  // namespace tessalo
