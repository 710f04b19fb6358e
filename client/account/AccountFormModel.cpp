/*
 * Carries what a sign-in or sign-up sheet edits and shows, with subclasses supplying `attempt`,
 * `canSubmit` and `buttonTitle`. Every relevant store signal goes through `storeMoved`, which
 * first checks whether a submitted attempt has finished and then emits `changed`.
 */
#include "AccountFormModel.h"

namespace tessalo {

void AccountFormModel::setStore(Store* store) {
  if (store_ == store) return;
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    for (auto signal : {&Store::signingInChanged, &Store::signInErrorChanged, &Store::modeChanged,
                        &Store::phaseChanged}) {
      connect(store_, signal, this, &AccountFormModel::storeMoved);
    }
  }
  emit storeChanged();
  emit changed();
}

void AccountFormModel::setEmail(const QString& email) {
  if (email_ == email) return;
  email_ = email;
  emit changed();
}

void AccountFormModel::setPassword(const QString& password) {
  if (password_ == password) return;
  password_ = password;
  emit changed();
}

void AccountFormModel::setShowPassword(bool shown) {
  if (showPassword_ == shown) return;
  showPassword_ = shown;
  emit changed();
}

QString AccountFormModel::host() const { return store_ ? store_->services().serverAddress : QString(); }

QString AccountFormModel::error() const { return store_ ? store_->signInError() : QString(); }

void AccountFormModel::open() {
  closed_ = false;
  if (store_) store_->resetSignIn();
}

void AccountFormModel::close() {
  closed_ = true;
  // Clearing the attempt flag means no later store signal can emit `succeeded` for a sheet already
  // gone.
  attempting_ = false;
  setPassword({});
}

void AccountFormModel::storeMoved() {
  checkSuccess();
  emit changed();
}

void AccountFormModel::checkSuccess() {
  if (!attempting_ || !store_ || store_->mode() != Store::Mode::paired) return;
  // Paired while still signing in and not loading means the hand-over may yet fail, so the sheet
  // waits.
  if (store_->phase() != Store::Phase::loading && store_->signingIn()) return;
  attempting_ = false;
  setPassword({});
  emit succeeded();
}

}  // namespace tessalo
