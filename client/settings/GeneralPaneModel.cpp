/*
 * Backs the General settings pane. Each setter stores a preference through Preferences, applies it
 * through the Shell's callbacks, and reports a successful store to the SettingsActions. Preference
 * change signals are passed on as the model's own signals. Shell::standard wires the callbacks to
 * the theme and the window places, and the second constructor takes any Preferences and Shell.
 */
#include "GeneralPaneModel.h"

#include "kit/Theme.h"
#include "navigation/WindowPlaces.h"

namespace tessalo {

GeneralPaneModel::Shell GeneralPaneModel::Shell::standard() {
  return {
      .applyAppearance = [](const QString& word) { Theme::instance()->applyAppearance(word); },
      .forget = [](bool main) { WindowPlaces::shared().forget(main); },
      .recenterAll = [] { WindowPlaces::shared().recenterAll(); },
  };
}

GeneralPaneModel::GeneralPaneModel(QObject* parent)
    : GeneralPaneModel(Preferences::shared(), Shell::standard(), parent) {}

GeneralPaneModel::GeneralPaneModel(Preferences& preferences, Shell shell, QObject* parent)
    : QObject(parent), preferences_(preferences), shell_(std::move(shell)) {
  connect(&preferences_, &Preferences::appearanceChanged, this, &GeneralPaneModel::appearanceChanged);
  connect(&preferences_, &Preferences::rememberMainWindowPlaceChanged, this, &GeneralPaneModel::rememberMainChanged);
  connect(&preferences_, &Preferences::rememberOtherWindowPlacesChanged, this,
          &GeneralPaneModel::rememberOthersChanged);
}

void GeneralPaneModel::setActions(SettingsActions* actions) {
  // Setting the same pointer again emits nothing.
  if (actions_ == actions) return;
  actions_ = actions;
  emit actionsChanged();
}

QString GeneralPaneModel::putBackDetail() const {
  return putBack_ ? QStringLiteral("Every window is back in the middle.")
                  : QStringLiteral("Moves every open window to the middle and forgets where each one was.");
}

void GeneralPaneModel::saved(bool stored) {
  // A failed store stays silent, as does any store while no actions are set.
  if (stored && actions_) actions_->saved();
}

void GeneralPaneModel::chooseAppearance(const QString& word) {
  const QString chosen = Preferences::appearanceFrom(word);
  const bool stored = preferences_.storeAppearance(chosen);
  // Applied even when storing failed, so the window follows the choice anyway.
  if (shell_.applyAppearance) shell_.applyAppearance(chosen);
  saved(stored);
}

void GeneralPaneModel::setRememberMain(bool on) {
  const bool stored = preferences_.storeRememberMainWindowPlace(on);
  // Only turning the option off forgets places; true selects the main window and false the others.
  if (!on && shell_.forget) shell_.forget(true);
  saved(stored);
}

void GeneralPaneModel::setRememberOthers(bool on) {
  const bool stored = preferences_.storeRememberOtherWindowPlaces(on);
  if (!on && shell_.forget) shell_.forget(false);
  saved(stored);
}

void GeneralPaneModel::putBack() {
  // Recentring happens on every press, but putBack_ flips only once and is never reset, so the
  // detail keeps its "back in the middle" text.
  if (shell_.recenterAll) shell_.recenterAll();
  if (putBack_) return;
  putBack_ = true;
  emit putBackChanged();
}

}  // namespace tessalo
