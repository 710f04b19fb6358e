/*
 * Feeds the settings rail. The rows and version line are fixed, while the selected pane and
 * account line follow the SettingsWindowState and Store the model is pointed at. Setting either
 * pointer drops every connection from the old object and wires the new one's signals to this
 * model's notify signals. It then emits both the pointer's signal and the derived value's signal,
 * so bindings re-read at once.
 */
#include "SettingsRailModel.h"

#include "foundation/Build.h"

namespace tessalo {

void SettingsRailModel::setStore(Store* store) {
  if (store_ == store) return;
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    connect(store_, &Store::modeChanged, this, &SettingsRailModel::accountLineChanged);
    connect(store_, &Store::sessionExpiredChanged, this, &SettingsRailModel::accountLineChanged);
  }
  emit storeChanged();
  emit accountLineChanged();
}

void SettingsRailModel::setState(SettingsWindowState* state) {
  if (state_ == state) return;
  if (state_) disconnect(state_, nullptr, this, nullptr);
  state_ = state;
  if (state_) connect(state_, &SettingsWindowState::paneChanged, this, &SettingsRailModel::selectedChanged);
  emit stateChanged();
  emit selectedChanged();
}

// Each listed pane has its own symbol name; any value outside these cases gets an empty string.
QString SettingsRailModel::symbol(SettingsPane pane) {
  switch (pane) {
    case SettingsPane::general: return QStringLiteral("gearshape");
    case SettingsPane::scheduling: return QStringLiteral("calendar");
    case SettingsPane::sync: return QStringLiteral("arrow.triangle.2.circlepath");
    case SettingsPane::account: return QStringLiteral("person.crop.circle");
    case SettingsPane::about: return QStringLiteral("info.circle");
  }
  return {};
}

QVariantList SettingsRailModel::rows() {
  QVariantList rows;
  for (SettingsPane pane : SettingsPanes::all) {
    rows.append(QVariantMap{{QStringLiteral("word"), SettingsPanes::word(pane)},
                            {QStringLiteral("title"), SettingsPanes::title(pane)},
                            {QStringLiteral("symbol"), symbol(pane)}});
  }
  return rows;
}

QString SettingsRailModel::versionLine() { return QStringLiteral("v") + Build::version(); }

// No store, or any mode other than paired, reads as local; when paired, an expired session asks
// for sign-in again.
QString SettingsRailModel::accountLine() const {
  // Only the mode and the session matter here: no keyring read.
  if (!store_ || store_->mode() != Store::Mode::paired) return QStringLiteral("On this computer only");
  return store_->sessionExpired() ? QStringLiteral("Sign in again") : QStringLiteral("Signed in");
}

void SettingsRailModel::choose(const QString& word) {
  if (!state_) return;
  // A word that fromRaw does not recognise leaves the pane unchanged.
  if (const auto pane = SettingsPanes::fromRaw(word)) state_->setPane(*pane);
}

void SettingsRailModel::openAccount() {
  if (state_) state_->setPane(SettingsPane::account);
}

}  // namespace tessalo
