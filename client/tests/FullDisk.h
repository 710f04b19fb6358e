// A real full disk for a test: a small file system of its own (tmpfs) mounted over a folder the
// test made, which the test fills, empties and makes read-only. Mounting takes the right to mount
// (root, as CI runs); without it `refused` says why and the test skips. The mount goes with the
// object, so it must outlive whatever writes into it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace tessalo::test {

class FullDisk {
 public:
  explicit FullDisk(const QString& folder, int kilobytes = 256) : folder_(folder) {
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
      refused = QStringLiteral("no small file system could be mounted to fill (%1); a full disk is tested as root")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
      return;
    }
    mounted_ = true;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Takes every byte still free with a file of its own.
  void fill() {
    const int handle = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (handle < 0) return;
    const QByteArray block(4096, 'x');
    while (::write(handle, block.constData(), block.size()) > 0) {
    }
    // Less than a block may be left; it goes a byte at a time.
    while (::write(handle, "x", 1) == 1) {
    }
    ::close(handle);
  }
  // Frees what fill took.
  void empty() { QFile::remove(fillerPath()); }
  bool readOnly(bool on) {
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (on ? MS_RDONLY : 0);
    return ::mount(nullptr, QFile::encodeName(folder_).constData(), nullptr, flags, nullptr) == 0;
  }

  std::optional<QString> refused;

 private:
  QString fillerPath() const { return folder_ + QStringLiteral("/.filler"); }
  QString folder_;
  bool mounted_ = false;
};

}  // namespace tessalo::test
