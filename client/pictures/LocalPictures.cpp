/*
 * Keeps decoded pictures in one process-wide QCache, bounded by cost and guarded by a single
 * mutex. image looks in the cache first, decodes on a miss, and caches only decodes that succeed.
 */
#include "pictures/LocalPictures.h"

#include "pictures/LocalMedia.h"

#include <QCache>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace tessalo::LocalPictures {

namespace {

struct Cache {
  QMutex mutex;
  // 256 MiB >> 10 gives a limit of 262144 cost units.
  QCache<QString, QImage> images{int(cacheBytes >> 10)};  // costs in KiB: QCache counts in int
};

Cache& shared() {
  static Cache cache;
  return cache;
}

std::atomic<int> decodes{0};

// A picture costs at least 1, so even a tiny picture counts. A 1000×1000 ARGB32 picture costs
// 3906.
int costOf(const QImage& image) { return int(std::max<qsizetype>(1, image.sizeInBytes() >> 10)); }

}  // namespace

QImage image(const QString& path) {
  Cache& cache = shared();
  {
    QMutexLocker lock(&cache.mutex);
    if (const QImage* found = cache.images.object(path)) return *found;
  }
  // Decoded outside the lock: a large picture must not hold up others already cached.
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QImage decoded = reader.read();
  // The counter goes up for failed decodes too.
  ++decodes;
  if (decoded.isNull()) return {};
  // Two threads that miss the same path both decode it, and the second insert replaces the first.
  QMutexLocker lock(&cache.mutex);
  // QCache owns the new copy and may delete it at once when it costs more than the limit. For that
  // reason the local image is returned rather than the cached pointer.
  cache.images.insert(path, new QImage(decoded), costOf(decoded));
  return decoded;
}

int decodeCount() { return decodes.load(); }

std::optional<QUrl> pictureURL(const QString& mediaID, const LocalMedia& media) {
  if (!LocalMedia::isDigest(mediaID)) return std::nullopt;
  return QUrl::fromLocalFile(media.path(mediaID));
}

}  // namespace tessalo::LocalPictures
