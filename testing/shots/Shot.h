// One shot: a row's screen over a real store, drawn to an image the same way on every run.
#pragma once

#include "collections.h"
#include "foundation/FlightRecorder.h"
#include "ShotRow.h"
#include "store/NetworkMonitor.h"
#include "tests/MemoryKeychain.h"

#include <QImage>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace tessalo::shots {

// The animations' clock while shots are taken: still while a row sets its screen up, then moved
// on in fixed steps before the picture is taken, so that a fade has ended and a spinner stands at
// the same angle on every run. Installed once per process, before the first window.
void installShotClock();

struct Picture {
  QImage image;
  // The screen's content without its colours: one line for each item drawn (its type, place and
  // size, and its text), the sheets over it last. Light and dark give the same lines.
  QString items;
};

// Everything one shot needs, torn down in reverse order of construction.
//
// `home` is the user's home folder for the shot: HOME and the XDG folders point into it, so the
// screens show "~/.local/share/Tessalo" as a user would see it, and no shot sees another's files.
// Without one (a screen shown for a walk) the shot keeps its collection in a temporary folder
// and leaves the caller's environment as it is, but for the data folder.
class Shot {
 public:
  Shot(const ShotRow& row, const QString& appearance, const QString& home = {});
  ~Shot();

  // Answers the error, or an empty text.
  QString open();
  QQuickWindow& window() { return *window_; }
  // Shows the window, lets it settle and draws it with any sheet over it.
  QString render(Picture* picture);

 private:
  void startService(const fixtures::Fixture& fixture);
  void settle();
  QImage grabWhole();
  void drawSheets(QImage& image, QString& items) const;

  const ShotRow& row_;
  QString appearance_;
  std::optional<QTemporaryDir> scratch_;
  QString home_;
  std::unique_ptr<FlightRecorder> recorder_;
  std::unique_ptr<test::MemoryKeychain> keychain_;
  ManualNetworkMonitor network_;
  std::unique_ptr<testing::StandIn> service_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QObject> owner_;
  std::unique_ptr<QQmlComponent> component_;
  std::unique_ptr<QQuickWindow> window_;
};

}  // namespace tessalo::shots
