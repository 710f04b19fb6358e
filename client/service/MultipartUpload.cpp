#include "MultipartUpload.h"

#include "service/Server.h"

#include <QFile>
#include <QUuid>

namespace tessalo {
namespace {

constexpr qint64 kChunk = qint64{1} << 20;

[[noreturn]] void unreadable(const QString& why) {
  throw Server::Failure::transport(
      QStringLiteral("That file could not be read on this device (%1).").arg(why));
}

void writeAll(QFile& out, const QByteArray& bytes) {
  if (out.write(bytes) != bytes.size()) unreadable(out.errorString());
}

}  // namespace

QString multipartSafeFilename(const QString& filename) {
  if (filename.isEmpty()) return QStringLiteral("collection.apkg");
  // Replaced by code point rather than by whole grapheme, so a quote followed by a combining mark
  // cannot slip through and end the quoted name early.
  QString safe;
  safe.reserve(filename.size());
  for (qsizetype i = 0; i < filename.size(); ++i) {
    const QChar c = filename.at(i);
    if (c == u'\r' && i + 1 < filename.size() && filename.at(i + 1) == u'\n') {
      safe += u'_';
      ++i;
    } else if (c == u'"' || c == u'\\' || c == u'\r' || c == u'\n') {
      safe += u'_';
    } else {
      safe += c;
    }
  }
  return safe;
}

StagedUpload StagedUpload::stage(const QString& package, const QString& filename,
                                 const QString& boundary, const QString& folder) {
  StagedUpload staged(folder + QStringLiteral("/tessalo-upload-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  QFile out(staged.path_);
  // The copy holds the user's collection in a shared temporary folder: readable by the user only.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    staged.path_.clear();  // not ours: never remove a file this call did not create
    unreadable(out.errorString());
  }
  QFile in(package);
  if (!in.open(QIODevice::ReadOnly)) unreadable(in.errorString());

  writeAll(out, QStringLiteral("--%1\r\nContent-Disposition: form-data; name=\"file\"; "
                               "filename=\"%2\"\r\nContent-Type: application/octet-stream\r\n\r\n")
                    .arg(boundary, multipartSafeFilename(filename))
                    .toUtf8());
  QByteArray chunk(kChunk, Qt::Uninitialized);
  for (;;) {
    const qint64 got = in.read(chunk.data(), kChunk);
    if (got < 0) unreadable(in.errorString());
    if (got == 0) break;
    if (out.write(chunk.constData(), got) != got) unreadable(out.errorString());
  }
  writeAll(out, QStringLiteral("\r\n--%1--\r\n").arg(boundary).toUtf8());
  in.close();
  if (!out.flush()) unreadable(out.errorString());
  out.close();
  if (out.error() != QFileDevice::NoError) unreadable(out.errorString());
  return staged;
}

StagedUpload::StagedUpload(StagedUpload&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

StagedUpload::~StagedUpload() {
  if (!path_.isEmpty()) QFile::remove(path_);
}

}  // namespace tessalo
