#include "SignInModel.h"

namespace tessalo {

bool SignInModel::canSubmit() const {
  return store_ && !email_.isEmpty() && !password_.isEmpty() && !host().isEmpty() && !store_->signingIn();
}

QString SignInModel::buttonTitle() const {
  return busy() ? QStringLiteral("Signing In\u2026") : QStringLiteral("Sign In");
}

void SignInModel::attempt() {
  if (!store_ || store_->signingIn() || closed()) return;
  if (email_.isEmpty() || password_.isEmpty()) return;
  watchForSuccess();
  // The store's task runs on by itself; its outcome reaches the sheet through the store's state.
  store_->signIn(host(), email_, password_);
  // An address the store refused sent nothing.
  if (!store_->signingIn()) stopWatching();
}

}  // namespace tessalo
