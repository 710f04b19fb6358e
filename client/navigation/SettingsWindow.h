// The settings page's shared state and the controller that brings the page up inside the main
// window from anywhere: menus, links, the deck list, the return after an update relaunch. Main
// thread only.
#pragma once

#include "records/ServerRecords.h"
#include "SettingsPane.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace tessalo {

class SettingsWindowState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The settings page's state belongs to SettingsWindowController")
  // Panes cross to QML as their raw words; `help` and `savedAt` are null when absent.
  Q_PROPERTY(QString pane READ paneWord WRITE setPaneWord NOTIFY paneChanged)
  Q_PROPERTY(bool presented READ presented WRITE setPresented NOTIFY presentedChanged)
  Q_PROPERTY(QVariant help READ helpValue WRITE setHelpValue NOTIFY helpChanged)
  Q_PROPERTY(bool signingIn READ signingIn WRITE setSigningIn NOTIFY signingInChanged)
  Q_PROPERTY(bool signingOut READ signingOut WRITE setSigningOut NOTIFY signingOutChanged)
  Q_PROPERTY(QVariant savedAt READ savedAtValue NOTIFY savedAtChanged)

 public:
  // `remember` gets the raw word of the pane after every assignment to it.
  explicit SettingsWindowState(std::function<void(const QString&)> remember = {}, QObject* parent = nullptr);

  SettingsPane pane() const { return pane_; }
  // Every assignment, a repeated one too, closes another pane's help and records the pane for
  // the return after an update relaunch.
  void setPane(SettingsPane pane);
  QString paneWord() const { return SettingsPanes::word(pane_); }
  // A raw word; any other word changes nothing.
  void setPaneWord(const QString& word);
  bool presented() const { return presented_; }
  void setPresented(bool presented);
  std::optional<SettingsPane> help() const { return help_; }
  void setHelp(std::optional<SettingsPane> help);
  QVariant helpValue() const;
  // A raw word, or null or any other value for none.
  void setHelpValue(const QVariant& value);
  bool signingIn() const { return signingIn_; }
  void setSigningIn(bool value);
  bool signingOut() const { return signingOut_; }
  void setSigningOut(bool value);
  std::optional<QDateTime> savedAt() const { return savedAt_; }
  void setSavedAt(std::optional<QDateTime> value);
  QVariant savedAtValue() const { return savedAt_ ? QVariant(*savedAt_) : QVariant(); }

 signals:
  void paneChanged();
  void presentedChanged();
  void helpChanged();
  void signingInChanged();
  void signingOutChanged();
  void savedAtChanged();

 private:
  std::function<void(const QString&)> remember_;
  SettingsPane pane_ = SettingsPane::general;
  bool presented_ = false;
  std::optional<SettingsPane> help_;
  bool signingIn_ = false;
  bool signingOut_ = false;
  std::optional<QDateTime> savedAt_;
};

// What the controller reaches beyond the page; tests hand in their own. The standard set holds only
// the windows: the application wires the account and the pane memory, which sit above the page.
struct SettingsServices {
  // The credentials in the keyring item "current"; absent when missing or unreadable.
  std::function<std::optional<wire::Credentials>()> credentials;
  // Refreshes the account information.
  std::function<void(std::optional<wire::Credentials> credentials, bool force)> refreshAccount;
  // Records the pane on the page for the return after an update relaunch.
  std::function<void(const QString& word)> rememberPane;
  // The application's windows, in order.
  std::function<QList<QWindow*>()> windows;

  static SettingsServices standard();
};

class SettingsWindowController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(tessalo::SettingsWindowState* state READ state CONSTANT)

 public:
  static constexpr int focusResetMs = 150;

  explicit SettingsWindowController(SettingsServices services, QObject* parent = nullptr);
  static SettingsWindowController& shared();
  static SettingsWindowController* create(QQmlEngine*, QJSEngine*);

  SettingsWindowState* state() { return &state_; }
  SettingsServices& services() { return services_; }

  // Opens a new main window; set by the main window each time it comes on screen.
  std::function<void()> openMain;

  // Presents the page at the pane, or at the pane it last showed, brings the main window forward
  // (or opens one) and asks for an unforced account refresh.
  void show(std::optional<SettingsPane> pane);
  // From QML: a link word, or an empty word for the pane last shown.
  Q_INVOKABLE void showPane(const QString& word);
  // Takes the page down; the pane stays for the next `show`.
  Q_INVOKABLE void close();

  // The first window whose objectName begins with "main" and that is visible (a minimised
  // window is visible).
  QWindow* mainWindow() const;
  // Whether Settings shows at this moment: the page is presented and a main window exists.
  bool settingsVisible() const;
  // Shows, restores and raises a window and gives it the keyboard.
  static void bringForward(QWindow* window);

 private:
  SettingsServices services_;
  SettingsWindowState state_;
};

}  // namespace tessalo
