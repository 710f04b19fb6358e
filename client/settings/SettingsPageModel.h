// The settings page's words and behaviour: the pane's title and footer, the "Saved" indicator, the
// help sheet's lines and "See also" panes, the page's handling of links, and the forced account
// refresh when the store moves between this computer and an account. Main thread only.
#pragma once

#include "navigation/SettingsWindow.h"
#include "settingskit/SettingsActions.h"
#include "store/Store.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tessalo {

class SettingsPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(tessalo::SettingsWindowState* state READ state WRITE setState NOTIFY stateChanged)
  Q_PROPERTY(tessalo::SettingsActions* actions READ actions CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY paneChanged)
  Q_PROPERTY(QString footer READ footer NOTIFY paneChanged)
  Q_PROPERTY(bool savedVisible READ savedVisible NOTIFY savedVisibleChanged)
  Q_PROPERTY(bool helpOpen READ helpOpen NOTIFY helpChanged)
  Q_PROPERTY(QString helpTitle READ helpTitle NOTIFY helpChanged)
  Q_PROPERTY(QStringList helpLines READ helpLines NOTIFY helpChanged)
  // [{word, title, url}] of the panes the help sheet links to.
  Q_PROPERTY(QVariantList seeAlso READ seeAlso NOTIFY helpChanged)

 public:
  static constexpr int tickMs = 500;
  static constexpr qint64 savedShownMs = 1800;

  explicit SettingsPageModel(QObject* parent = nullptr);

  // The clock of the "Saved" indicator and of the saves it shows; tests fix it.
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
  // Refreshes the account information; when empty, the settings controller's hook is used.
  std::function<void(std::optional<wire::Credentials> credentials, bool force)> refreshAccount;

  Store* store() const { return store_; }
  void setStore(Store* store);
  SettingsWindowState* state() const { return state_; }
  void setState(SettingsWindowState* state);
  SettingsActions* actions() { return &actions_; }

  QString title() const;
  QString footer() const;
  bool savedVisible() const { return savedVisible_; }
  bool helpOpen() const { return state_ && state_->help().has_value(); }
  QString helpTitle() const;
  QStringList helpLines() const { return helpLines_; }
  QVariantList seeAlso() const;

  static QString footer(SettingsPane pane);
  static QList<SettingsPane> seeAlso(SettingsPane pane);

  // The help button: the help sheet of the pane on the page.
  Q_INVOKABLE void openHelp();
  Q_INVOKABLE void closeHelp();
  // A "See also" pane or a pane link in the help: the sheet closes and the page shows that pane.
  Q_INVOKABLE void go(const QString& word);
  // The page's link handler: a settings link closes the help and shows its pane; true when taken.
  Q_INVOKABLE bool handleLink(const QUrl& url);
  // The help sheet's: a settings link goes to its pane; any other closes the sheet and passes on.
  Q_INVOKABLE bool handleHelpLink(const QUrl& url);
  // The next tick of the indicator's timeline, for tests that move the clock.
  void tick();

 signals:
  void storeChanged();
  void stateChanged();
  void paneChanged();
  void savedVisibleChanged();
  void helpChanged();

 private:
  void modeChanged();
  void rebuildHelp();
  void refreshSaved();

  QPointer<Store> store_;
  QPointer<SettingsWindowState> state_;
  SettingsActions actions_;
  QTimer ticks_;
  std::optional<Store::Mode> seenMode_;
  bool savedVisible_ = false;
  QStringList helpLines_;
};

}  // namespace tessalo
