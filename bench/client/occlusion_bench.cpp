// The picture-box canvas under a long drag: 1,000 pointer steps moving one of 200 boxes on a
// 3072×2304 picture, each step running the gesture and painting every mask (with numbers and
// handles) into an image of the canvas's size; then a cached local picture's lookup. A plain
// program that prints its figures.
#include "editor/OcclusionPaint.h"
#include "pictures/LocalPictures.h"
#include "pictures/OcclusionGesture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tessalo;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QSize picture(3072, 2304);
  // The canvas keeps the picture's shape: 580 × 2304 / 3072 = 435, so the frame is 580×435.
  const QSizeF canvas(580, 580.0 * picture.height() / picture.width());
  OcclusionBoxes boxes;
  for (int i = 0; i < 200; ++i) {
    // i % 20 and i / 20 lay the 200 boxes out as 20 columns by 10 rows (i = 47 gives 0.35 and
    // 0.2); the first value rises by one every three boxes, from 1 to 67.
    boxes.shapes.append({i / 3 + 1, (i % 20) * 0.05, (i / 20) * 0.1, 0.04, 0.08});
  }
  boxes.selection = 0;

  QImage frame(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
  const OcclusionPaint::Palette palette = OcclusionPaint::themed();
  OcclusionGesture gesture;
  const QPointF start(canvas.width() * 0.52, canvas.height() * 0.54);
  // The press happens once before the loop, so every timed step is a move within the same gesture.
  gesture.press(start, canvas, boxes, [] { return qint64{1}; });
  constexpr int steps = 1000;
  std::vector<double> stepMs;
  stepMs.reserve(steps);
  for (int step = 0; step < steps; ++step) {
    QElapsedTimer timer;
    timer.start();
    // x advances one pixel a step up to 199, and every 200 steps the path drops 20 pixels: step
    // 450 gives an offset of (50, 40).
    gesture.moveTo(start + QPointF(step % 200, (step / 200) * 20), boxes);
    // Each frame is cleared first so every paint starts from an empty image; the fill is part of
    // the timed step.
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    OcclusionPaint::paint(painter, OcclusionPaint::layout(boxes, gesture.drawing(), gesture.handlesShown(), canvas), palette);
    painter.end();
    stepMs.push_back(timer.nsecsElapsed() / 1e6);
  }
  gesture.release(boxes);
  // Sorted so that with 1,000 steps the median is stepMs[500], p99 is stepMs[990] and the max is
  // the last.
  std::sort(stepMs.begin(), stepMs.end());
  double total = 0;
  for (double ms : stepMs) total += ms;
  std::printf("drag step over 200 boxes (gesture and painting %dx%d): mean %.3f ms, median %.3f ms, p99 %.3f ms, max %.3f ms (aim 4 ms)\n",
              frame.width(), frame.height(), total / steps, stepMs[steps / 2], stepMs[steps * 99 / 100], stepMs.back());

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("picture"));
  // A blank PNG of the full picture size, so the first lookup pays the whole file read and decode.
  QImage(picture, QImage::Format_RGB32).save(path, "PNG");
  QElapsedTimer first;
  first.start();
  LocalPictures::image(path);
  const double firstMs = first.nsecsElapsed() / 1e6;
  constexpr int lookups = 10000;
  QElapsedTimer cached;
  cached.start();
  qint64 pixels = 0;
  // The widths are summed so the lookups have a use; the exit code is 1 if every lookup gave an
  // empty image, and decodeCount shows whether repeated lookups decoded again.
  for (int i = 0; i < lookups; ++i) pixels += LocalPictures::image(path).width();
  std::printf("local picture 3072x2304: first read and decode %.2f ms; cached lookup %.3f µs (%d lookups, %d decodes)\n",
              firstMs, cached.nsecsElapsed() / 1e3 / lookups, lookups, LocalPictures::decodeCount());
  return pixels > 0 ? 0 : 1;
}
