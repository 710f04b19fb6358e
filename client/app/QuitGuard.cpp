/*
 * Decides whether the application may end. Each quit or close asks the store's lastTry() for
 * anything unsaved, and a non-empty answer becomes the question that asking, title and message
 * show. The question's buttons clear it before they act, and tryAgain then runs the same check, so
 * a failure that remains raises the question again.
 */
#include "QuitGuard.h"

#include <QCoreApplication>

#include <utility>

namespace tessalo {

QuitGuard::QuitGuard(QObject* parent) : QuitGuard(Store::shared(), &QCoreApplication::quit, parent) {}

QuitGuard::QuitGuard(Store& store, std::function<void()> quit, QObject* parent)
    : QObject(parent), store_(store), quit_(std::move(quit)) {}

QString QuitGuard::titleFor(const Store::Unsaved& lost) {
  QString what;
  // Example: 3 answers with other changes while signed in gives "3 answers and other changes are
  // not saved on this device".
  if (lost.answers == 1) {
    what = lost.otherChanges ? QStringLiteral("An answer and other changes are") : QStringLiteral("An answer is");
  } else if (lost.answers > 1) {
    what = QStringLiteral("%1 answers%2 are").arg(lost.answers).arg(QLatin1String(lost.otherChanges ? " and other changes" : ""));
  } else {
    what = QStringLiteral("Your changes are");
  }
  return what + QStringLiteral(" not saved") + (lost.signedIn ? QStringLiteral(" on this device") : QString());
}

QString QuitGuard::messageFor(const Store::Unsaved& lost) {
  const bool one = lost.answers == 1 && !lost.otherChanges;
  QString text = lost.reason + QStringLiteral(" If you quit now, ") +
                 (one ? QStringLiteral("it is lost") : QStringLiteral("they are lost"));
  if (lost.signedIn) {
    text += (one ? QStringLiteral(": the server does not have it yet either.")
                 : QStringLiteral(": the server does not have them yet either."));
  } else {
    text += u'.';
  }
  return text;
}

bool QuitGuard::settled() {
  ask(store_.lastTry());
  return !lost_;
}

void QuitGuard::ask(std::optional<Store::Unsaved> lost) {
  // askingChanged fires when a question was up before or is up now, so two settled checks in a row
  // with nothing lost stay silent.
  const bool was = lost_.has_value();
  lost_ = std::move(lost);
  if (was || lost_) emit askingChanged();
}

void QuitGuard::quit() {
  if (settled()) quit_();
}

bool QuitGuard::mayClose() { return settled(); }

void QuitGuard::tryAgain() {
  // Down first, so that a question that stays is put up afresh with what the try found.
  ask(std::nullopt);
  quit();
}

void QuitGuard::quitAnyway() {
  ask(std::nullopt);
  quit_();
}

void QuitGuard::stay() { ask(std::nullopt); }

}  // namespace tessalo
