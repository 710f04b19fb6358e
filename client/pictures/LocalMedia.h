// The pictures of a collection kept on this computer, in one content-addressed folder: each file
// is named by the lower-case hexadecimal SHA-256 of its bytes, without extension, and that name is
// the picture's media id. A stored file is never overwritten or removed here. A plain value.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tessalo {

struct LocalMedia {
  QString directory;

  // "Media" in the data folder. Nothing is created by naming it.
  static LocalMedia standard();

  // True for exactly 64 characters, each a digit or a lower-case letter a to f.
  static bool isDigest(QStringView text);
  static QString digest(const QByteArray& data);

  // Stores the bytes (unless a file of that name is already there) and returns their media id.
  // Throws FileError when the folder or the file cannot be made.
  QString store(const QByteArray& data) const;
  QString path(const QString& id) const { return directory + u'/' + id; }
};

}  // namespace tessalo
