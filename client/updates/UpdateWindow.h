// The update window: a window of its own ("update", 600×540, fixed), made on first show from
// UpdateWindow.qml over the driver's session, then kept and reused; hiding orders it out. Its
// close button and Escape ask the session to close, which decides by stage. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlEngine;

namespace tessalo {

class UpdateSession;

class UpdateWindow : public QObject {
  Q_OBJECT

 public:
  static constexpr int width = 600;
  static constexpr int height = 540;

  explicit UpdateWindow(UpdateSession& session, QObject* parent = nullptr);
  ~UpdateWindow() override;

  // Makes the window on first use, places it when it is not on screen, raises it and gives it
  // the keyboard.
  void show();
  void hide();
  bool visible() const;
  QQuickWindow* window() const { return window_; }

 private:
  void make();

  UpdateSession& session_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
};

}  // namespace tessalo
