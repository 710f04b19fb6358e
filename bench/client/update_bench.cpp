// The updater's heavy steps, timed: the signature check and guarded unpacking of a 100 MB
// archive, and turning a 1 MB release-notes page into rich text. Prints its figures.
#include "testing/update/UpdateKit.h"
#include "updates/ReleaseNotes.h"
#include "updates/updater/Signature.h"
#include "updates/updater/Unpack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace tessalo;

namespace {

// 100 files of 1 MB of random bytes, so the archive stays near 100 MB.
std::vector<testing::ArchiveEntry> payload() {
  // The archive begins with one small executable script, then gains 100 data files, so the
  // unpacking covers both a file with mode bits and large plain files.
  std::vector<testing::ArchiveEntry> entries{{"bin/tessalo", testing::ArchiveEntry::Kind::file, "#!/bin/sh\n", "", 0755}};
  for (int i = 0; i < 100; ++i) {
    std::string bytes(1 << 20, '\0');
    // Seeding with i + 1 gives each file different bytes, and the same bytes on every run, so
    // timings compare between runs.
    QRandomGenerator random(quint32(i + 1));
    // 1 MiB divided by four bytes is 262,144 words, which fills the whole string.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / sizeof(quint32));
    entries.push_back({"data/" + std::to_string(i), testing::ArchiveEntry::Kind::file, std::move(bytes)});
  }
  return entries;
}

QByteArray notesPage() {
  QByteArray page = "<html><body><h1>Tessalo</h1><h2>2.0</h2>";
  // Sections are appended until the page reaches 1 MiB; the last one may pass that size slightly,
  // before the closing tags are added.
  for (int i = 0; page.size() < (1 << 20); ++i) {
    page += "<h3>Section " + QByteArray::number(i) + "</h3><ul><li>A change with <b>bold</b> and "
            "<a href=\"notes/" + QByteArray::number(i) + ".html\">a link</a>.</li><li>Another one.</li></ul>"
            "<p>Some words to read &amp; think about.</p><script>ignored()</script>";
  }
  return page + "</body></html>";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir folder;
  const QString archive = folder.filePath(QStringLiteral("update.tar.zst"));
  testing::writeArchive(archive.toStdString(), payload(), "zstd");
  // A fresh key pair is made for each run, and the archive is signed over the same mapped bytes
  // that are verified below, so a valid result is expected.
  const auto key = testing::UpdateKey::make();
  QFile file(archive);
  file.open(QIODevice::ReadOnly);
  const uchar* bytes = file.map(0, file.size());
  const std::string signature = key.sign(std::string_view(reinterpret_cast<const char*>(bytes), size_t(file.size())));

  QElapsedTimer timer;
  timer.start();
  const bool verified = Signature::verify(QByteArray::fromStdString(key.publicKey), QByteArrayView(bytes, file.size()),
                                          QByteArray::fromStdString(signature));
  // restart() returns the milliseconds since the last start and starts again, so verifyMs covers
  // the signature check alone and unpackMs the extraction alone.
  const qint64 verifyMs = timer.restart();
  const QString target = folder.filePath(QStringLiteral("unpacked"));
  QDir().mkdir(target);
  // A result that tests true is printed as REFUSED and makes the program exit with 1.
  const auto refused = Unpack::extract(archive, target, {}, {});
  const qint64 unpackMs = timer.restart();
  std::printf("archive %.1f MB: signature %s in %lld ms, unpacked %s in %lld ms\n", double(file.size()) / 1e6,
              verified ? "valid" : "INVALID", static_cast<long long>(verifyMs), refused ? "REFUSED" : "whole",
              static_cast<long long>(unpackMs));

  const QByteArray page = notesPage();
  timer.restart();
  // The page's links are relative (notes/N.html), and a base address is passed alongside them.
  const QString text = ReleaseNotes::richText(page, {}, QUrl(QStringLiteral("https://tessalo.app/release-notes/")));
  std::printf("notes page %.1f MB: rich text of %lld characters in %lld ms\n", double(page.size()) / 1e6,
              static_cast<long long>(text.size()), static_cast<long long>(timer.elapsed()));
  // A failed check or a refused unpacking gives a nonzero exit status, so a script running the
  // benchmark can detect it.
  return verified && !refused ? 0 : 1;
}
