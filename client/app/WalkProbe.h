// What a walk under Xvfb reads of the running application. Only when TESSALO_WALK_REPORT names a
// file: that file is kept current (rewritten whole when something changed, checked ten times a
// second) with every top-level window (title, word, geometry, visible, active, focused item, the
// nearest "walk." name around it and its rectangle, the rectangles of the focus rings drawn whole) and
// the screen rectangles and states of its items whose objectName starts with "walk.". A window's
// word is its objectName, else its root item's objectName. Main thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tessalo {

// Starts the probe when TESSALO_WALK_REPORT is set; does nothing otherwise. Call once, after the
// QGuiApplication exists.
void installWalkProbe();

class WalkProbe : public QObject {
  Q_OBJECT
 public:
  explicit WalkProbe(QString path, QObject* parent = nullptr);
  // The report as it stands now: JSON text.
  static QByteArray report();

 private:
  void refresh();

  QString path_;
  QByteArray written_;
  QTimer timer_;
};

}  // namespace tessalo
