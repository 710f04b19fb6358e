/*
 * Tests carrying an older identity's settings into the current ones. The fixture points native
 * user-scope settings at a temporary folder, writes older values through setLegacy and calls
 * adopt. The cases show that missing keys are copied and held keys kept, that both flags are set
 * even when nothing is copied, and that a second adoption reads nothing.
 */
#include "foundation/LegacyIdentity.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessalo {
namespace {

// The older identity's settings live in the user configuration folder, pointed here at a
// temporary one; the current settings are a file of their own.
class LegacyIdentityTest : public ::testing::Test {
 protected:
  LegacyIdentityTest() {
    // This must run before any QSettings for the older identity is built, so its reads and writes
    // land in the temporary folder and not in the real user configuration.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
    current_ = std::make_unique<QSettings>(config_.path() + QStringLiteral("/current.conf"), QSettings::IniFormat);
  }

  void setLegacy(const QString& key, const QVariant& value) {
    // A fresh QSettings each call; it writes the value out when it is destroyed, so adopt then
    // sees it.
    QSettings legacy(QSettings::NativeFormat, QSettings::UserScope, kLegacy);
    legacy.setValue(key, value);
  }

  void adopt() { LegacyIdentity::adopt({kLegacy}, *current_); }

  const QString kLegacy = QStringLiteral("app.tessalo.Tessalo");
  QTemporaryDir config_;
  std::unique_ptr<QSettings> current_;
};

TEST_F(LegacyIdentityTest, FirstLaunchCopiesMissingKeysAndKeepsHeldOnes) {
  setLegacy(QStringLiteral("appearance"), QStringLiteral("dark"));
  setLegacy(QStringLiteral("studyReadAloud"), true);
  current_->setValue(QStringLiteral("appearance"), QStringLiteral("light"));

  adopt();

  EXPECT_EQ(current_->value(QStringLiteral("appearance")).toString(), QStringLiteral("light"));
  EXPECT_TRUE(current_->value(QStringLiteral("studyReadAloud")).toBool());
  EXPECT_TRUE(current_->value(QLatin1String(LegacyIdentity::carriedOverFlag)).toBool());
  EXPECT_TRUE(current_->value(QLatin1String(LegacyIdentity::clearedPermissionsFlag)).toBool());
}

TEST_F(LegacyIdentityTest, SecondLaunchReadsNothingFromTheOlderIdentity) {
  adopt();
  setLegacy(QStringLiteral("rememberMainWindowPlace"), false);
  // The flag set by the first adopt stops the second one from copying the key written in between.
  adopt();
  EXPECT_FALSE(current_->contains(QStringLiteral("rememberMainWindowPlace")));
}

TEST_F(LegacyIdentityTest, NoOlderSettingsStillSetsBothFlags) {
  adopt();
  EXPECT_EQ(current_->allKeys(), (QStringList{QLatin1String(LegacyIdentity::carriedOverFlag),
                                              QLatin1String(LegacyIdentity::clearedPermissionsFlag)}));
}

}  // namespace
}  // namespace tessalo
