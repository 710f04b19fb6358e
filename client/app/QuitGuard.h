// Quitting while answers or changes are not on disk: everything waiting is written and a write
// that failed is tried once more; when that fails too, the window asks before it goes, saying
// what would be lost and why, and the user tries again, stays, or quits anyway. Main thread only.
#pragma once

#include "store/Store.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tessalo {

class QuitGuard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The question is up: what is not saved and why.
  Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
  Q_PROPERTY(QString title READ title NOTIFY askingChanged)
  Q_PROPERTY(QString message READ message NOTIFY askingChanged)

 public:
  // The application's store; quitting ends the application.
  explicit QuitGuard(QObject* parent = nullptr);
  QuitGuard(Store& store, std::function<void()> quit, QObject* parent = nullptr);

  bool asking() const { return lost_.has_value(); }
  QString title() const { return lost_ ? titleFor(*lost_) : QString(); }
  QString message() const { return lost_ ? messageFor(*lost_) : QString(); }

  // Ctrl+Q: quits, unless something would be lost, which it then asks about.
  Q_INVOKABLE void quit();
  // The main window is closing: true when it may, which ends the application; otherwise it asks.
  Q_INVOKABLE bool mayClose();
  // The question's buttons: one more try, which quits once it succeeds; quitting whatever is lost;
  // staying (also Escape).
  Q_INVOKABLE void tryAgain();
  Q_INVOKABLE void quitAnyway();
  Q_INVOKABLE void stay();

  static QString titleFor(const Store::Unsaved& lost);
  static QString messageFor(const Store::Unsaved& lost);

 signals:
  void askingChanged();

 private:
  // True when nothing would be lost; otherwise the question goes up.
  bool settled();
  void ask(std::optional<Store::Unsaved> lost);

  Store& store_;
  std::function<void()> quit_;
  std::optional<Store::Unsaved> lost_;
};

}  // namespace tessalo
