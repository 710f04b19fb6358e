/*
 * Builds the update window from UpdateWindow.qml on the first show, with an engine of its own and
 * the session passed as an initial property, then keeps it for reuse. Later shows size and place
 * it only while it is off screen, so a window the user moved stays where it is.
 */
#include "UpdateWindow.h"

#include "navigation/SettingsWindow.h"
#include "navigation/WindowPlaces.h"
#include "UpdateSession.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace tessalo {

UpdateWindow::UpdateWindow(UpdateSession& session, QObject* parent) : QObject(parent), session_(session) {}

// The destructor body runs before the members are destroyed, so the window goes before engine_,
// the engine that made it.
UpdateWindow::~UpdateWindow() { delete window_.data(); }

void UpdateWindow::make() {
  engine_ = std::make_unique<QQmlEngine>();
  engine_->addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/Tessalo/updates/UpdateWindow.qml")));
  // On failure `made` may be null or an object that is not a window; it is deleted and window_
  // stays null, so the next show tries again.
  QObject* made = component.createWithInitialProperties({{QStringLiteral("session"), QVariant::fromValue(&session_)}});
  window_ = qobject_cast<QQuickWindow*>(made);
  if (!window_) {
    qWarning("The update window could not be made: %s", qUtf8Printable(component.errorString()));
    delete made;
    return;
  }
  WindowPlaces::shared().watch(window_, QStringLiteral("update"));
}

void UpdateWindow::show() {
  if (!window_) make();
  if (!window_) return;
  if (!window_->isVisible()) {
    window_->resize(width, height);
    WindowPlaces::shared().place(window_, QStringLiteral("update"));
  }
  SettingsWindowController::bringForward(window_);
}

void UpdateWindow::hide() {
  if (window_) window_->hide();
}

bool UpdateWindow::visible() const { return window_ && window_->isVisible(); }

}  // namespace tessalo
