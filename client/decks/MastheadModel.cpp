/*
 * Fills the masthead from the store. The account initial and labels come from the store's
 * credentials; they are read on construction, when the store is set and when its mode changes. The
 * Sync button's visibility and busy state come from the StoreWatch refresh.
 */
#include "MastheadModel.h"

#include "account/AccountStatus.h"
#include "ViewModelFields.h"

namespace tessalo {

MastheadModel::MastheadModel(QObject* parent) : QObject(parent), watch_(this, [this] { refresh(); }) {
  // Reading with no store starts the labels in the not-signed-in state.
  readAccountOn(nullptr);
}

void MastheadModel::setStore(Store* store) {
  if (watch_.store() == store) return;
  if (watch_.store()) disconnect(watch_.store(), nullptr, this, nullptr);
  if (store) connect(store, &Store::modeChanged, this, &MastheadModel::readAccount);
  // Reads from the new store directly, because the watch still holds the old one until the next
  // line.
  readAccountOn(store);
  watch_.setStore(store);
  emit storeChanged();
}

void MastheadModel::readAccount() { readAccountOn(watch_.store()); }

void MastheadModel::readAccountOn(Store* store) {
  const auto credentials = store ? store->credentials() : std::nullopt;
  const QString email = credentials && credentials->email ? *credentials->email : QString();
  bool moved = assignField(initial_, AccountStatus::initialOf(email));
  // A credential with no email, or an empty one, counts as not signed in.
  if (email.isEmpty()) {
    moved |= assignField(name_, QStringLiteral("Account, not signed in"));
    moved |= assignField(tip_, QStringLiteral("Not signed in"));
  } else {
    moved |= assignField(name_, QStringLiteral("Account, signed in as ") + email);
    moved |= assignField(tip_, QStringLiteral("Signed in as ") + email);
  }
  if (moved) emit changed();
}

void MastheadModel::refresh() {
  Store* store = watch_.store();
  // Sync is offered only in paired mode; with no store it is hidden.
  bool moved = assignField(syncShown_, store && store->mode() == Store::Mode::paired);
  moved |= assignField(syncing_, store && store->syncing());
  if (moved) emit changed();
}

void MastheadModel::sync() {
  // A press while the last refresh showed a sync running is ignored.
  if (!watch_.store() || syncing_) return;
  watch_.store()->sync();
}

}  // namespace tessalo
