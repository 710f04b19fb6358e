/*
 * Routes the account sheet to Settings at the Account pane.
 */
#include "AccountView.h"

#include "navigation/SettingsWindow.h"

namespace tessalo {

void AccountView::show() { SettingsWindowController::shared().show(SettingsPane::account); }

}  // namespace tessalo
