/*
 * Stores picture bytes in the media folder under the SHA-256 digest of those bytes. store computes
 * the name, returns at once when a file of that name exists, and otherwise makes the folder and
 * writes the whole file. Any failure is thrown as FileError.
 */
#include "LocalMedia.h"

#include "foundation/DataFolder.h"
#include "foundation/DescribedError.h"
#include "foundation/SafeFile.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>

namespace tessalo {

LocalMedia LocalMedia::standard() { return {dataFolder() + QStringLiteral("/Media")}; }

bool LocalMedia::isDigest(QStringView text) {
  // Upper-case hex is refused, so the same bytes always have exactly one name. toHex produces
  // lower case.
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
           return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
         });
}

QString LocalMedia::digest(const QByteArray& data) {
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString LocalMedia::store(const QByteArray& data) const {
  const QString id = digest(data);
  // The name comes from the digest above; checking it keeps any other text from naming a path.
  if (!isDigest(id)) throw FileError(QStringLiteral("The picture name %1 is not a valid file name.").arg(id));
  const QString file = path(id);
  // The same name means the same bytes, so an existing file is left alone and its id is returned.
  if (QFileInfo::exists(file)) return id;
  if (const auto problem = makeFolder(directory)) throw FileError(*problem);
  if (const auto problem = writeWholeFile(file, data)) throw FileError(*problem);
  return id;
}

}  // namespace tessalo
