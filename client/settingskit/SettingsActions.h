// The three actions the settings page hands to its panes. Without a target they do nothing, so a
// pane shown outside the page works and stays silent; the page points them at its state.
#pragma once

#include "navigation/SettingsWindow.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tessalo {

class SettingsActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::SettingsWindowState* target READ target WRITE setTarget NOTIFY targetChanged)

 public:
  using QObject::QObject;

  SettingsWindowState* target() const { return target_; }
  void setTarget(SettingsWindowState* target);
  // The time `saved` records; tests fix it.
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

  // Presents the page's sign-in sheet.
  Q_INVOKABLE void signIn();
  // Presents the page's sign-out sheet.
  Q_INVOKABLE void signOut();
  // A setting was just stored: the page shows when.
  Q_INVOKABLE void saved();

 signals:
  void targetChanged();

 private:
  QPointer<SettingsWindowState> target_;
};

}  // namespace tessalo
