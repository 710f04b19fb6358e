/*
 * Binds a Store and a SettingsWindowState to what the settings page shows. The state holds the
 * pane, the open help sheet and the last save time. This model follows the state, rebuilds the
 * help lines when the sheet changes, and rechecks on each state change and each half-second tick
 * whether "Saved" is visible. Its own SettingsActions are aimed at the state, and a store's change
 * of mode triggers one forced account refresh.
 */
#include "SettingsPageModel.h"

#include "navigation/SettingsLinks.h"
#include "PaneHelp.h"
#include "settingskit/SettingsText.h"

namespace tessalo {

SettingsPageModel::SettingsPageModel(QObject* parent) : QObject(parent) {
  // Calls through the member each time, so a clock a test installs later also drives the actions.
  actions_.now = [this] { return now(); };
  ticks_.setInterval(tickMs);
  connect(&ticks_, &QTimer::timeout, this, &SettingsPageModel::tick);
  // The timer runs from construction; each tick lets "Saved" disappear once its 1800 ms have
  // passed, even when nothing else changes.
  ticks_.start();
}

void SettingsPageModel::setStore(Store* store) {
  if (store_ == store) return;
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  // The mode the page first sees is no change.
  seenMode_ = store_ ? std::optional(store_->mode()) : std::nullopt;
  if (store_) connect(store_, &Store::modeChanged, this, &SettingsPageModel::modeChanged);
  // The help lines depend on the store's mode, so they are rebuilt for the new store.
  rebuildHelp();
  emit storeChanged();
}

void SettingsPageModel::setState(SettingsWindowState* state) {
  if (state_ == state) return;
  if (state_) disconnect(state_, nullptr, this, nullptr);
  state_ = state;
  // The actions' target is the state whose savedAt the indicator reads.
  actions_.setTarget(state);
  if (state_) {
    connect(state_, &SettingsWindowState::paneChanged, this, &SettingsPageModel::paneChanged);
    connect(state_, &SettingsWindowState::helpChanged, this, &SettingsPageModel::rebuildHelp);
    connect(state_, &SettingsWindowState::savedAtChanged, this, &SettingsPageModel::refreshSaved);
  }
  rebuildHelp();
  refreshSaved();
  emit stateChanged();
  // Title and footer are re-read for the new state's pane.
  emit paneChanged();
}

QString SettingsPageModel::title() const {
  return SettingsPanes::title(state_ ? state_->pane() : SettingsPane::general);
}

QString SettingsPageModel::footer() const { return footer(state_ ? state_->pane() : SettingsPane::general); }

QString SettingsPageModel::footer(SettingsPane pane) {
  QString sentence;
  switch (pane) {
    case SettingsPane::general: sentence = QStringLiteral("How Tessalo looks, and where its windows open."); break;
    case SettingsPane::scheduling:
      sentence = QStringLiteral("How often cards come back, and the schedule fitted to your history.");
      break;
    case SettingsPane::sync:
      sentence = QStringLiteral("How your decks and answers reach your other devices and ") +
                 WebLinks::site().host(QUrl::FullyEncoded) + QStringLiteral(".");
      break;
    case SettingsPane::account:
      sentence = QStringLiteral("Who is signed in on this computer, and the devices on your account.");
      break;
    case SettingsPane::about:
      sentence = QStringLiteral(
          "This copy's version, its updates, where your collection is kept, and taking it to Anki.");
      break;
  }
  return SettingsText::gluingLastWords(sentence);
}

QList<SettingsPane> SettingsPageModel::seeAlso(SettingsPane pane) {
  switch (pane) {
    case SettingsPane::general: return {SettingsPane::about};
    case SettingsPane::scheduling: return {SettingsPane::sync, SettingsPane::account};
    case SettingsPane::sync: return {SettingsPane::account, SettingsPane::scheduling};
    case SettingsPane::account: return {SettingsPane::sync, SettingsPane::about};
    case SettingsPane::about: return {SettingsPane::account, SettingsPane::general};
  }
  return {};
}

QString SettingsPageModel::helpTitle() const {
  return helpOpen() ? SettingsPanes::title(*state_->help()) : QString();
}

QVariantList SettingsPageModel::seeAlso() const {
  QVariantList links;
  if (!helpOpen()) return links;
  for (SettingsPane pane : seeAlso(*state_->help())) {
    links.append(QVariantMap{{QStringLiteral("word"), SettingsPanes::word(pane)},
                             {QStringLiteral("title"), SettingsPanes::title(pane)},
                             {QStringLiteral("url"), AppLink::to(pane)}});
  }
  return links;
}

// The lines follow the account as it stood when the sheet opened.
void SettingsPageModel::rebuildHelp() {
  // The list is cleared first, so a closed sheet leaves no lines; helpChanged goes out either way.
  helpLines_.clear();
  if (helpOpen()) {
    // The facts' `signedIn` is the store's mode; the keyring need not be read for it.
    const bool signedIn = store_ && store_->mode() == Store::Mode::paired;
    helpLines_ = PaneHelp::lines(*state_->help(), signedIn);
  }
  emit helpChanged();
}

void SettingsPageModel::openHelp() {
  if (state_) state_->setHelp(state_->pane());
}

void SettingsPageModel::closeHelp() {
  if (state_) state_->setHelp(std::nullopt);
}

void SettingsPageModel::go(const QString& word) {
  if (!state_) return;
  const auto pane = SettingsPanes::fromRaw(word);
  // An unrecognised word changes nothing; otherwise the sheet closes before the pane switches.
  if (!pane) return;
  state_->setHelp(std::nullopt);
  state_->setPane(*pane);
}

bool SettingsPageModel::handleLink(const QUrl& url) {
  const auto pane = AppLink::pane(url);
  // Returns false for any URL that is not a settings link, or when there is no state, leaving the
  // URL to the caller.
  if (!pane || !state_) return false;
  state_->setHelp(std::nullopt);
  state_->setPane(*pane);
  return true;
}

bool SettingsPageModel::handleHelpLink(const QUrl& url) {
  if (handleLink(url)) return true;
  // Any other link closes the sheet and returns false, so the caller can open it.
  closeHelp();
  return false;
}

void SettingsPageModel::tick() { refreshSaved(); }

void SettingsPageModel::refreshSaved() {
  const auto savedAt = state_ ? state_->savedAt() : std::nullopt;
  // Visible while fewer than 1800 ms have passed since the save: saved at 0 ms, a tick at 1500 ms
  // shows it and one at 2000 ms hides it. With no save time it stays hidden.
  const bool visible = savedAt && savedAt->msecsTo(now()) < savedShownMs;
  // Emits only when the visibility flips, not on every tick.
  if (visible == savedVisible_) return;
  savedVisible_ = visible;
  emit savedVisibleChanged();
}

void SettingsPageModel::modeChanged() {
  if (!store_) return;
  const Store::Mode mode = store_->mode();
  // A repeat of the same mode, including the mode seen when the store was set, does nothing.
  if (seenMode_ == mode) return;
  seenMode_ = mode;
  if (mode == Store::Mode::paired && state_) state_->setSigningIn(false);
  // Deferred to the event loop, and skipped if this model is destroyed first. The store is checked
  // again inside because the QPointer may have been cleared by then.
  QTimer::singleShot(0, this, [this] {
    // A refreshAccount set on this model takes precedence over the settings controller's shared
    // hook; with neither set, nothing happens.
    auto refresh = refreshAccount ? refreshAccount : SettingsWindowController::shared().services().refreshAccount;
    if (!refresh || !store_) return;
    refresh(store_->credentials(), true);
  });
}

}  // namespace tessalo
