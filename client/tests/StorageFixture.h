// A store folder of its own for each test: a temporary "Tessalo" folder (not created up front)
// and a recorder beside it, so tests can read what was recorded.
#pragma once

#include "foundation/Storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessalo::test {

class StorageTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return storage_.path(name); }

  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  void write(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(storage_.folder);
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QStringList files() const { return QDir(storage_.folder).entryList(QDir::Files, QDir::Name); }

  // The details of the recorded events, oldest first.
  QStringList recorded() {
    QStringList details;
    for (const auto& event : recorder_.events()) details.append(event.kind + QStringLiteral(": ") + event.detail);
    return details;
  }

  static bool ownerOnly(const QString& file) {
    return (QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser)) ==
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  QTemporaryDir home_;
  FlightRecorder recorder_{home_.path() + QStringLiteral("/diagnostics"), nullptr};
  Storage storage_{home_.path() + QStringLiteral("/Tessalo"), &recorder_};
};

}  // namespace tessalo::test
