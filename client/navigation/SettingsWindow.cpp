/*
 * Keeps the settings page's state object and a process-wide controller that presents it inside the
 * main window. show updates the state, then raises a visible main window or asks openMain for a
 * new one. It then schedules a focus reset and an account refresh on later event-loop turns.
 * Everything outside the page goes through SettingsServices. Its standard set only lists the
 * top-level windows, so the account refresh and the pane memory stay inert until the application
 * fills them in.
 */
#include "SettingsWindow.h"

#include "kit/CppOwned.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace tessalo {

SettingsWindowState::SettingsWindowState(std::function<void(const QString&)> remember, QObject* parent)
    : QObject(parent), remember_(std::move(remember)) {}

void SettingsWindowState::setPane(SettingsPane pane) {
  // For a repeated pane only paneChanged is skipped: the pane is still stored and remember_ still
  // called.
  const bool changed = pane_ != pane;
  pane_ = pane;
  if (changed) emit paneChanged();
  // Help belongs to one pane: moving to another pane closes it, while staying on the same pane
  // keeps it.
  if (help_ && *help_ != pane) setHelp(std::nullopt);
  if (remember_) remember_(SettingsPanes::word(pane));
}

void SettingsWindowState::setPaneWord(const QString& word) {
  if (const auto pane = SettingsPanes::fromRaw(word)) setPane(*pane);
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

QVariant SettingsWindowState::helpValue() const {
  return help_ ? QVariant(SettingsPanes::word(*help_)) : QVariant();
}

void SettingsWindowState::setHelpValue(const QVariant& value) {
  // Only a string naming a pane opens help; null, a number or an unknown word closes it.
  setHelp(value.typeId() == QMetaType::QString ? SettingsPanes::fromRaw(value.toString()) : std::nullopt);
}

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

void SettingsWindowState::setSavedAt(std::optional<QDateTime> value) {
  if (savedAt_ == value) return;
  savedAt_ = std::move(value);
  emit savedAtChanged();
}

SettingsServices SettingsServices::standard() {
  SettingsServices services;
  services.windows = [] { return QGuiApplication::topLevelWindows(); };
  return services;
}

SettingsWindowController::SettingsWindowController(SettingsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), state_([this](const QString& word) {
        if (services_.rememberPane) services_.rememberPane(word);
      }) {}

SettingsWindowController& SettingsWindowController::shared() {
  static SettingsWindowController* controller = new SettingsWindowController(SettingsServices::standard());
  return *controller;
}

SettingsWindowController* SettingsWindowController::create(QQmlEngine*, QJSEngine*) {
  return cppOwned(shared());
}

void SettingsWindowController::show(std::optional<SettingsPane> pane) {
  if (pane) {
    state_.setPane(*pane);
  } else if (services_.rememberPane) {
    services_.rememberPane(state_.paneWord());
  }
  state_.setPresented(true);
  if (QWindow* window = mainWindow()) {
    bringForward(window);
    // The page comes up with no field holding the keyboard.
    QTimer::singleShot(focusResetMs, window, [guarded = QPointer<QWindow>(window)] {
      auto* quick = qobject_cast<QQuickWindow*>(guarded.data());
      if (!quick) return;
      // Each step hands the focus to the enclosing scope, until the window's own item holds it.
      for (int depth = 0; depth < 64; ++depth) {
        QQuickItem* item = quick->activeFocusItem();
        if (item == nullptr || item == quick->contentItem()) break;
        item->setFocus(false);
      }
    });
  } else if (openMain) {
    openMain();
  }
  if (services_.refreshAccount) {
    // The zero timer defers the refresh until after show returns.
    QTimer::singleShot(0, this, [this] {
      // Reading the keyring waits in an event loop, where another show's refresh may run; the
      // first read's refresh serves both (and the store may still be under construction).
      static bool reading = false;
      // refreshAccount is checked again because the services may have changed between show and
      // this turn.
      if (!services_.refreshAccount || reading) return;
      reading = true;
      auto credentials = services_.credentials ? services_.credentials() : std::nullopt;
      reading = false;
      services_.refreshAccount(std::move(credentials), false);
    });
  }
}

void SettingsWindowController::showPane(const QString& word) {
  // An empty word means the last pane. Any other word, even an unknown one, goes through fromLink
  // and so opens at least general.
  show(word.isEmpty() ? std::nullopt : std::optional(SettingsPanes::fromLink(word)));
}

void SettingsWindowController::close() {
  // Help is cleared on close, so the next show never starts with an old help sheet; the pane is
  // kept.
  state_.setHelp(std::nullopt);
  state_.setPresented(false);
}

QWindow* SettingsWindowController::mainWindow() const {
  if (!services_.windows) return nullptr;
  for (QWindow* window : services_.windows()) {
    // A main window that is hidden is passed over, and the next visible one, if any, is used.
    if (window->objectName().startsWith(QLatin1String("main")) && window->isVisible()) return window;
  }
  return nullptr;
}

bool SettingsWindowController::settingsVisible() const { return state_.presented() && mainWindow() != nullptr; }

void SettingsWindowController::bringForward(QWindow* window) {
  // Clears only the minimised bit, keeping a maximised or full-screen state.
  if (window->windowStates() & Qt::WindowMinimized) window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->requestActivate();
}

}  // namespace tessalo
