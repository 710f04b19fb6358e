// The application's delegate: takes the links the application is opened with (from the command
// line or handed over by a second launch), holds those that come before launch has finished and
// routes them afterwards, runs the launch steps, makes sure a main window exists shortly after
// launch, and brings the main window forward on request. Main thread only.
#pragma once

#include "navigation/SettingsPane.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QWindow>

#include <functional>

namespace tessalo {

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // What the launch steps reach beyond the settings page; tests replace them.
  struct Hooks {
    std::function<void()> startUpdater;
    // Reopens Settings at a pane recorded before an update relaunch.
    std::function<void(std::function<void(const QString&)>)> restoreSettings;
    std::function<void(const QString& kind, const QString& detail)> record;

    static Hooks standard();
  };

  static constexpr int mainWindowCheckMs = 1500;
  static constexpr qsizetype recordedLinkLimit = 512;

  explicit AppDelegate(Hooks hooks = Hooks::standard(), QObject* parent = nullptr);
  ~AppDelegate() override;
  // The application's delegate while one exists.
  static AppDelegate* shared();

  // Opens a new main window; set by the application once the window component is known.
  std::function<void()> openMainWindow;

  bool launched() const { return launched_; }
  const QList<QUrl>& pendingURLs() const { return pendingURLs_; }

  // One link the application was opened with. A text that parses as a URL with a scheme is
  // recorded, then routed. True when it is a settings link.
  bool openLink(const QString& text);
  // Opens Settings at the pane the link names; before launch has finished, queues it.
  void route(const QUrl& url);
  // The launch steps, once the first frame is shown.
  void finishLaunching();
  // Brings the main window forward, or opens one.
  void showMain();
  static QWindow* mainWindow();

 private:
  Hooks hooks_;
  bool launched_ = false;
  QList<QUrl> pendingURLs_;
};

}  // namespace tessalo
