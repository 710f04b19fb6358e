/*
 * Backs the Updates card with an UpdateControls. Every getter reads through shown(), which falls
 * back to UpdateControls::none() while no controls are set, so the card can render before it has
 * any. Each change on the controls is re-emitted as changed, which refreshes all read-only
 * properties at once. The two switches are kept here: setChecks and setDownloads write through
 * used() and then report the save through the actions.
 */
#include "UpdatesCardModel.h"

#include "settingskit/SettingsText.h"

namespace tessalo {

UpdatesCardModel::UpdatesCardModel(QObject* parent) : QObject(parent) {}

void UpdatesCardModel::setControls(UpdateControls* controls) {
  if (controls_ == controls) return;
  // Cuts the old controls' connections so their changes no longer reach this card.
  if (controls_) disconnect(controls_, nullptr, this, nullptr);
  controls_ = controls;
  if (controls_) {
    connect(controls_, &UpdateControls::changed, this, &UpdatesCardModel::changed);
    // Only the first controls given set the switch positions; controls set later leave the card's
    // positions as they are.
    if (!switchesRead_) {
      switchesRead_ = true;
      checks_ = controls_->automaticallyChecksForUpdates();
      downloads_ = controls_->downloadsAutomatically();
    }
  }
  emit controlsChanged();
  emit changed();
}

void UpdatesCardModel::setActions(SettingsActions* actions) {
  if (actions_ == actions) return;
  actions_ = actions;
  emit actionsChanged();
}

QString UpdatesCardModel::statusLine() const { return shown().statusLine(); }

QString UpdatesCardModel::statusDetail() const {
  // Without a running updater the development sentence replaces the last-check line.
  if (!shown().updaterRuns()) return developmentSentence;
  return SettingsText::lastCheckLine(shown().lastChecked(), now());
}

bool UpdatesCardModel::checkShown() const { return shown().updaterRuns(); }

QString UpdatesCardModel::checkTitle() const {
  return shown().checking() ? QStringLiteral("Checking\u2026") : QStringLiteral("Check Now");
}

bool UpdatesCardModel::checkEnabled() const { return shown().updaterRuns() && !shown().checking(); }

bool UpdatesCardModel::updateShown() const { return shown().offeredVersion().has_value(); }

QString UpdatesCardModel::updateTitle() const {
  const auto offered = shown().offeredVersion();
  // For example, an offered "1.5" gives "v1.5 is available.".
  return offered ? u'v' + *offered + QStringLiteral(" is available.") : QString();
}

QString UpdatesCardModel::updateDetail() const {
  if (!updateShown()) return {};
  if (!shown().canUpdate()) return cannotUpdateSentence;
  return QStringLiteral("You have ") + shown().runningDisplayVersion() + u'.';
}

bool UpdatesCardModel::notesShown() const { return updateShown() && shown().notesURL().has_value(); }

QUrl UpdatesCardModel::notesURL() const { return shown().notesURL().value_or(QUrl()); }

bool UpdatesCardModel::installShown() const { return updateShown() && shown().canUpdate(); }

QString UpdatesCardModel::installTitle() const {
  const auto offered = shown().offeredVersion();
  return offered ? QStringLiteral("Install v") + *offered : QString();
}

bool UpdatesCardModel::checksEnabled() const { return shown().updaterRuns(); }

// Follows the card's own checks_, not the controls, so switching checks off disables the downloads
// switch on the same changed signal.
bool UpdatesCardModel::downloadsEnabled() const { return checks_ && shown().updaterRuns(); }

QString UpdatesCardModel::downloadsDetail() const {
  return checks_ ? QStringLiteral("Installs each update the next time the app quits.")
                 : QStringLiteral("Works while Check for updates automatically is on.");
}

void UpdatesCardModel::check() {
  if (checkEnabled()) used().checkQuietly();
}

void UpdatesCardModel::install() {
  if (installShown()) used().install();
}

void UpdatesCardModel::setChecks(bool on) {
  // A flip while the switch is disabled is ignored: the switch does not move, nothing is written
  // and no save is reported.
  if (!checksEnabled()) return;
  checks_ = on;
  used().setAutomaticallyChecksForUpdates(on);
  emit changed();
  // Reported only after the controls were written and changed was emitted.
  saved();
}

void UpdatesCardModel::setDownloads(bool on) {
  if (!downloadsEnabled()) return;
  downloads_ = on;
  used().setDownloadsAutomatically(on);
  emit changed();
  saved();
}

void UpdatesCardModel::saved() {
  if (actions_) actions_->saved();
}

}  // namespace tessalo
