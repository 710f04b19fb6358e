/*
 * Copies the store's account and sync state into a plain snapshot, and keeps a QML model
 * rebuilding that snapshot whenever one of six store signals fires.
 */
#include "SettingsFacts.h"

namespace tessalo {

SettingsFacts SettingsFacts::of(const Store& store) {
  SettingsFacts facts;
  facts.signedIn = store.mode() == Store::Mode::paired;
  if (const auto credentials = store.credentials()) {
    facts.email = credentials->email;
    facts.serverURL = credentials->baseURL;
    // Scheme and port are left out; an address without a host leaves serverHost absent.
    const QString host = credentials->baseURL.host(QUrl::FullyEncoded);
    if (!host.isEmpty()) facts.serverHost = host;
  }
  if (store.lastSyncedAt().isValid()) facts.lastSyncedAt = store.lastSyncedAt();
  facts.pendingUploads = store.pendingUploads();
  facts.syncing = store.syncing();
  facts.sessionExpired = store.sessionExpired();
  facts.offline = store.offlineNotice();
  return facts;
}

void SettingsFactsModel::setStore(Store* store) {
  if (store_ == store) return;
  // Dropping every connection to the old store keeps its signals from rebuilding facts for the
  // wrong store.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    for (auto signal : {&Store::modeChanged, &Store::lastSyncedAtChanged, &Store::pendingUploadsChanged,
                        &Store::syncingChanged, &Store::sessionExpiredChanged, &Store::offlineChanged}) {
      connect(store_, signal, this, &SettingsFactsModel::rebuild);
    }
  }
  rebuild();
  emit storeChanged();
}

void SettingsFactsModel::rebuild() {
  facts_ = store_ ? SettingsFacts::of(*store_) : SettingsFacts();
  emit changed();
}

}  // namespace tessalo
