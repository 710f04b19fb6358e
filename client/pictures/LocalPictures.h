// Decoded pictures of files on this computer, kept once for the whole process so that a picture
// redrawn many times (boxes dragged over it, card after card) is read from disk once. Keyed by
// file path; a file that cannot be decoded is not kept, so a later call reads it again. A file
// replaced under the same name keeps its cached picture: store names are content digests.
// Thread-safe.
#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessalo {

struct LocalMedia;

namespace LocalPictures {

// The memory the cache may hold; least recently used pictures leave first.
inline constexpr qint64 cacheBytes = qint64{256} << 20;

// The picture in the file, from the cache or decoded now (within QImageReader's allocation
// limit); a null image when the file is missing or not a picture.
QImage image(const QString& path);

// How many files have been decoded so far, successful or not.
int decodeCount();

// The file of a stored picture: only for a media id of exactly 64 lower-case hexadecimal
// characters, otherwise none.
std::optional<QUrl> pictureURL(const QString& mediaID, const LocalMedia& media);

}  // namespace LocalPictures

}  // namespace tessalo
