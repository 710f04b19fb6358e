// Unpacks a verified update archive into an empty folder, refusing anything that could reach
// outside it: only tar compressed with xz, zstd or gzip; no absolute paths, no "..", no hard
// links, devices or pipes, no symbolic link that leads outside the folder; setuid and setgid
// bits dropped; at most `entryLimit` entries and `byteLimit` bytes written.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tessalo::Unpack {

struct Limits {
  qint64 entryLimit = 20000;
  qint64 byteLimit = qint64{2} << 30;
};

// Unpacks `archivePath` into `target`, which must exist and be empty. `progress` hears the
// share of the archive read so far (0 to 1). Returns the reason it stopped, or nothing when
// every entry was written. A refusal leaves what was written so far: the caller removes
// `target`.
std::optional<QString> extract(const QString& archivePath, const QString& target, const Limits& limits,
                               const std::function<void(double)>& progress);

// Whether a link stored at `entryPath` (relative to the folder) pointing at `linkTarget` stays
// inside the folder.
bool linkStaysInside(const QString& entryPath, const QString& linkTarget);

}  // namespace tessalo::Unpack
