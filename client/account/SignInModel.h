// The sign-in sheet: the e-mail and password sent to the service's address through the store,
// which owns the request, its busy flag and every failure text. Main thread only.
#pragma once

#include "AccountFormModel.h"

namespace tessalo {

class SignInModel : public AccountFormModel {
  Q_OBJECT
  QML_ELEMENT

 public:
  using AccountFormModel::AccountFormModel;

  bool canSubmit() const override;
  QString buttonTitle() const override;
  // Starts a sign-in when both fields are filled (as typed, nothing trimmed) and none runs.
  void attempt() override;
};

}  // namespace tessalo
