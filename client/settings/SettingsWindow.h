// The settings page's shared state and the controller that brings the page up inside the main
// window from anywhere: menus, links, the deck list, the return after an update relaunch. Main
// thread only.
#pragma once

#include "SettingsPane.h"

#include <QDateTime>
#include <QObject>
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
  // Panes cross to QML as their raw words.
  Q_PROPERTY(QString pane READ paneWord WRITE setPaneWord NOTIFY paneChanged)
  Q_PROPERTY(bool presented READ presented WRITE setPresented NOTIFY presentedChanged)
  Q_PROPERTY(QString help READ helpWord WRITE setHelpWord NOTIFY helpChanged)
  Q_PROPERTY(bool signingIn READ signingIn WRITE setSigningIn NOTIFY signingInChanged)
  Q_PROPERTY(bool signingOut READ signingOut WRITE setSigningOut NOTIFY signingOutChanged)
  Q_PROPERTY(QDateTime savedAt READ savedAt WRITE setSavedAt NOTIFY savedAtChanged)

 public:
  using QObject::QObject;

  SettingsPane pane() const { return pane_; }
  // Every assignment, a repeated one too, closes another pane's help and records the pane for
  // the return after an update relaunch.
  void setPane(SettingsPane pane);
  QString paneWord() const { return SettingsPanes::word(pane_); }
  void setPaneWord(const QString& word);
  bool presented() const { return presented_; }
  void setPresented(bool presented);
  std::optional<SettingsPane> help() const { return help_; }
  void setHelp(std::optional<SettingsPane> help);
  QString helpWord() const { return help_ ? SettingsPanes::word(*help_) : QString(); }
  void setHelpWord(const QString& word);
  bool signingIn() const { return signingIn_; }
  void setSigningIn(bool value);
  bool signingOut() const { return signingOut_; }
  void setSigningOut(bool value);
  QDateTime savedAt() const { return savedAt_; }
  void setSavedAt(const QDateTime& value);

 signals:
  void paneChanged();
  void presentedChanged();
  void helpChanged();
  void signingInChanged();
  void signingOutChanged();
  void savedAtChanged();

 private:
  SettingsPane pane_ = SettingsPane::general;
  bool presented_ = false;
  std::optional<SettingsPane> help_;
  bool signingIn_ = false;
  bool signingOut_ = false;
  QDateTime savedAt_;
};

class SettingsWindowController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(tessalo::SettingsWindowState* state READ state CONSTANT)

 public:
  static SettingsWindowController& shared();
  static SettingsWindowController* create(QQmlEngine*, QJSEngine*);

  SettingsWindowState* state() { return &state_; }

  // Opens a new main window; set by the main window each time it comes on screen.
  std::function<void()> openMain;

  // Presents the page at the pane, or at the pane it last showed, and brings the main window
  // forward (or opens one).
  void show(std::optional<SettingsPane> pane);
  // From QML: a pane's word, or an empty word for the pane last shown.
  Q_INVOKABLE void showPane(const QString& word);
  Q_INVOKABLE void close();

  // The first window whose objectName begins with "main" and that is visible or minimised.
  static QWindow* mainWindow();
  // Shows, restores and raises a window and gives it the keyboard.
  static void bringForward(QWindow* window);

 private:
  explicit SettingsWindowController(QObject* parent = nullptr);

  SettingsWindowState state_;
};

}  // namespace tessalo
