/*
 * Turns the store's state into the notices above the deck list. refresh, the StoreWatch callback,
 * derives a file notice from the load problem or save error, a history notice from the count of
 * reviews brought across so far, and a sync notice from the offline message, then emits changed
 * once if any field moved. The action methods call back into the store, and the support address is
 * derived from the site's host.
 */
#include "DeckListNoticesModel.h"

#include "foundation/LocaleText.h"
#include "navigation/SettingsPane.h"
#include "ViewModelFields.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace tessalo {

DeckListNoticesModel::DeckListNoticesModel(QObject* parent)
    : QObject(parent), watch_(this, [this] { refresh(); }), site_(WebLinks::site()) {}

void DeckListNoticesModel::setStore(Store* store) {
  if (watch_.setStore(store)) emit storeChanged();
}

void DeckListNoticesModel::setActive(bool active) {
  if (watch_.setActive(active)) emit activeChanged();
}

void DeckListNoticesModel::setSite(const QUrl& site) {
  if (assignField(site_, site)) emit changed();
}

QUrl DeckListNoticesModel::supportMail() const {
  const QString host = site_.host();
  // The address is "support@" followed by the site's host; a site with no host gives an empty URL,
  // so writeToSupport opens nothing.
  if (host.isEmpty()) return {};
  return QUrl(QStringLiteral("mailto:support@") + host);
}

void DeckListNoticesModel::refresh() {
  const Store* store = watch_.store();
  if (!store) return;
  const QString problem = store->loadProblem();
  const QString saveError = store->saveError();
  bool moved = assignField(fileShown_, !problem.isEmpty() || !saveError.isEmpty());
  // A load problem wins over a save error for both title and body, and only a load problem can be
  // dismissed.
  moved |= assignField(fileTitle_, !problem.isEmpty()    ? QStringLiteral("Your collection file could not be read")
                                   : !saveError.isEmpty() ? QStringLiteral("Not saving")
                                                          : QString());
  moved |= assignField(fileBody_, !problem.isEmpty() ? problem : saveError);
  moved |= assignField(dismissShown_, !problem.isEmpty());
  moved |= assignField(keptCopy_, store->keptCopy());

  const QVariant history = store->bringingHistory();
  moved |= assignField(historyShown_, history.isValid());
  // The count of reviews is formatted by LocaleText::number for the user's locale.
  moved |= assignField(historyText_, history.isValid() ? QStringLiteral("Bringing your history across: ") +
                                                             LocaleText::number(history.toLongLong()) +
                                                             QStringLiteral(" reviews so far. Studying opens when it is all here.")
                                                       : QString());

  const auto& offline = store->offlineNotice();
  moved |= assignField(syncShown_, offline.has_value());
  moved |= assignField(syncBody_, offline.value_or(QString()));
  moved |= assignField(expired_, store->sessionExpired());
  // An expired sign-in wins over a clock that is ahead, which wins over the plain offline title;
  // title and icon are set even when no sync notice is shown.
  if (store->sessionExpired()) {
    moved |= assignField(syncTitle_, QStringLiteral("Sign-in expired"));
    moved |= assignField(syncIcon_, QStringLiteral("person.crop.circle.badge.exclamationmark"));
  } else if (store->clockAhead()) {
    moved |= assignField(syncTitle_, QStringLiteral("This device's clock is ahead"));
    moved |= assignField(syncIcon_, QStringLiteral("clock.badge.exclamationmark"));
  } else {
    moved |= assignField(syncTitle_, QStringLiteral("Working from the last copy"));
    moved |= assignField(syncIcon_, QStringLiteral("wifi.slash"));
  }
  // The action follows the same choice: signing in again for an expired session, a retry
  // otherwise.
  moved |= assignField(syncAction_, store->sessionExpired() ? QStringLiteral("Sign In Again") : QStringLiteral("Try Again"));
  if (moved) emit changed();
}

void DeckListNoticesModel::dismiss() {
  if (watch_.store()) watch_.store()->dismissLoadProblem();
}

void DeckListNoticesModel::showInFiles() {
  if (keptCopy_.isEmpty()) return;
  // Reveals the folder holding the kept copy, with the copy itself as the file to show.
  PathReveal::reveal(*files_, QFileInfo(keptCopy_).absolutePath(), keptCopy_);
}

void DeckListNoticesModel::writeToSupport() {
  const QUrl mail = supportMail();
  if (!mail.isEmpty()) QDesktopServices::openUrl(mail);
}

void DeckListNoticesModel::syncActionPressed() {
  Store* store = watch_.store();
  if (!store) return;
  // expired_ is the value from the last refresh; an expired session is signed out and pairing is
  // asked for, while any other case retries by loading the store again.
  if (expired_) {
    store->signOut();
    emit pairingRequested();
    return;
  }
  store->load();
}

void DeckListNoticesModel::useThisDeviceOnly() {
  // Signs out without asking for pairing, unlike the expired-session action.
  if (watch_.store()) watch_.store()->signOut();
}

}  // namespace tessalo
