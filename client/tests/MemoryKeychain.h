// A keychain held in memory, for tests of the code that keeps credentials. `refuseWrites` makes
// every write fail with that status, as a keyring that is locked or gone would.
#pragma once

#include "store/Keychain.h"

#include <QMap>

namespace tessalo::test {

class MemoryKeychain final : public Keychain {
 public:
  using Keychain::Keychain;

  std::optional<QByteArray> read(const QString& account) override {
    const auto found = items.constFind(account);
    if (found == items.constEnd()) return std::nullopt;
    return *found;
  }
  void remove(const QString& account) override { items.remove(account); }

  QMap<QString, QByteArray> items;
  int refuseWrites = 0;

 protected:
  int store(const QByteArray& data, const QString& account) override {
    if (refuseWrites != 0) return refuseWrites;
    items.insert(account, data);
    return 0;
  }
};

}  // namespace tessalo::test
