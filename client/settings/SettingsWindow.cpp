/*
 * Holds the settings page's state and drives it. SettingsWindowState keeps the pane, whether the
 * page is presented, the open help, and the sign-in, sign-out and saved markers, and each setter
 * emits only on a real change. SettingsWindowController owns one state object: it moves it to a
 * pane, marks it presented, and brings the main window forward, or calls openMain when none is
 * found. Every pane assignment also writes the pane's word to SettingsUpdateResume.
 */
#include "SettingsWindow.h"

#include "support/SettingsUpdateResume.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace tessalo {

void SettingsWindowState::setPane(SettingsPane pane) {
  const bool changed = pane_ != pane;
  pane_ = pane;
  if (changed) emit paneChanged();
  // Help stays open only for the pane now shown, and this check runs even when the pane did not
  // change.
  if (help_ && *help_ != pane) setHelp(std::nullopt);
  SettingsUpdateResume::pane = SettingsPanes::word(pane);
}

void SettingsWindowState::setPaneWord(const QString& word) {
  // An unrecognised word is ignored.
  if (const auto pane = SettingsPanes::fromWord(word)) setPane(*pane);
}

void SettingsWindowState::setPresented(bool presented) {
  if (presented_ == presented) return;
  presented_ = presented;
  emit presentedChanged();
}

void SettingsWindowState::setHelp(std::optional<SettingsPane> help) {
  if (help_ == help) return;
  help_ = help;
  emit helpChanged();
}

// A word that fromWord does not recognise closes the help.
void SettingsWindowState::setHelpWord(const QString& word) { setHelp(SettingsPanes::fromWord(word)); }

void SettingsWindowState::setSigningIn(bool value) {
  if (signingIn_ == value) return;
  signingIn_ = value;
  emit signingInChanged();
}

void SettingsWindowState::setSigningOut(bool value) {
  if (signingOut_ == value) return;
  signingOut_ = value;
  emit signingOutChanged();
}

void SettingsWindowState::setSavedAt(const QDateTime& value) {
  if (savedAt_ == value) return;
  savedAt_ = value;
  emit savedAtChanged();
}

SettingsWindowController::SettingsWindowController(QObject* parent) : QObject(parent) {}

SettingsWindowController& SettingsWindowController::shared() {
  // Created on first use and never deleted; create() marks it C++-owned so the QML engine does not
  // delete it.
  static SettingsWindowController* controller = new SettingsWindowController();
  return *controller;
}

SettingsWindowController* SettingsWindowController::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
  return &shared();
}

void SettingsWindowController::show(std::optional<SettingsPane> pane) {
  if (pane) state_.setPane(*pane);
  // Recorded here as well, so a show with no pane still stores the pane about to be shown.
  SettingsUpdateResume::pane = state_.paneWord();
  state_.setPresented(true);
  if (QWindow* window = mainWindow()) {
    bringForward(window);
    // The page comes up with no field holding the keyboard.
    QTimer::singleShot(150, window, [guarded = QPointer<QWindow>(window)] {
      auto* quick = qobject_cast<QQuickWindow*>(guarded.data());
      if (quick && quick->activeFocusItem()) quick->activeFocusItem()->setFocus(false);
    });
  } else if (openMain) {
    openMain();
  }
}

void SettingsWindowController::showPane(const QString& word) {
  show(word.isEmpty() ? std::nullopt : std::optional(SettingsPanes::fromLink(word)));
}

void SettingsWindowController::close() {
  state_.setHelp(std::nullopt);
  state_.setPresented(false);
}

QWindow* SettingsWindowController::mainWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->objectName().startsWith(QLatin1String("main"))) continue;
    if (window->isVisible() || (window->windowStates() & Qt::WindowMinimized)) return window;
  }
  return nullptr;
}

void SettingsWindowController::bringForward(QWindow* window) {
  // Only the minimised flag is cleared, so a maximised or full-screen state survives the restore.
  if (window->windowStates() & Qt::WindowMinimized) window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->requestActivate();
}

}  // namespace tessalo
