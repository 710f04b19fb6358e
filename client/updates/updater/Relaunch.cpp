/*
 * Keeps the path of the program to start and, when asked, replaces this process with it.
 */
#include "Relaunch.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace tessalo::Relaunch {
namespace {

QString& program() {
  // Empty until request() sets it.
  static QString path;
  return path;
}

}  // namespace

void request(const QString& path) { program() = path; }

QString requested() { return program(); }

void perform() {
  if (program().isEmpty()) return;
  const QByteArray path = QFile::encodeName(program());
  char* const arguments[] = {const_cast<char*>(path.constData()), nullptr};
  ::execv(path.constData(), arguments);
  // execv returns only on failure; perror adds errno's reason.
  std::perror("tessalo: the new version could not be started");
}

}  // namespace tessalo::Relaunch
