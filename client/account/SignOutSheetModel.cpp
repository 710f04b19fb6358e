/*
 * Backs the sign-out sheet. It copies the store's settings facts, rebuilt when pending uploads,
 * syncing or mode change. From them it derives the heading, the pending-answers notice and the
 * Sync First button. Signing out goes through the store, then empties the shared account model.
 */
#include "SignOutSheetModel.h"

namespace tessalo {

// Starts on the shared account model; setStatus replaces it.
SignOutSheetModel::SignOutSheetModel(QObject* parent) : QObject(parent), status_(&AccountStatus::shared()) {}

void SignOutSheetModel::setStore(Store* store) {
  if (store_ == store) return;
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    for (auto signal : {&Store::pendingUploadsChanged, &Store::syncingChanged, &Store::modeChanged}) {
      connect(store_, signal, this, &SignOutSheetModel::rebuild);
    }
  }
  emit storeChanged();
  rebuild();
}

void SignOutSheetModel::rebuild() {
  facts_ = store_ ? SettingsFacts::of(*store_) : SettingsFacts{};
  emit changed();
}

QString SignOutSheetModel::heading() const {
  return QStringLiteral("Sign out of ") + facts_.email.value_or(QStringLiteral("this account")) + QStringLiteral("?");
}

QString SignOutSheetModel::explanation() {
  return QStringLiteral("This computer stops syncing and goes back to its own collection, and the server forgets its "
                        "sign-in. What has synced stays on your account.");
}

QString SignOutSheetModel::pendingNotice(int pending) {
  // Zero or a negative count gives an empty notice, which hides the warning.
  if (pending < 1) return {};
  // Example: 1 gives "1 answer on this computer has not reached the server yet", while 3 gives "3
  // answers on this computer have not reached the server yet".
  const bool one = pending == 1;
  return QString::number(pending) + QStringLiteral(" answer") + (one ? QString() : QStringLiteral("s")) +
         QStringLiteral(" on this computer ") + (one ? QStringLiteral("has") : QStringLiteral("have")) +
         QStringLiteral(" not reached the server yet. Sync First sends ") +
         (one ? QStringLiteral("it") : QStringLiteral("them")) + QStringLiteral(" now; otherwise ") +
         (one ? QStringLiteral("it waits") : QStringLiteral("they wait")) + QStringLiteral(" here and ") +
         (one ? QStringLiteral("goes") : QStringLiteral("go")) +
         QStringLiteral(" up the next time you sign in with this account.");
}

void SignOutSheetModel::syncFirst() {
  if (!store_ || !syncFirstEnabled()) return;
  store_->sync();
}

void SignOutSheetModel::signOut() {
  if (store_) store_->signOut();
  // Clearing after the store's sign-out drops any account read still under way, so its late reply
  // cannot bring the record back.
  if (status_) status_->clear();
  emit succeeded();
}

}  // namespace tessalo
