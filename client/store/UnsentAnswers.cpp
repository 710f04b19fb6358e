/*
 * Writes, finds and deletes the files of unsent answers. `keep` encodes one record as JSON into a
 * new file, `held` reads back every file in the folder that matches an e-mail and server, and
 * `discard` deletes the paths it is given. Both writing and reading pass the e-mail through
 * `normalEmail` and the address through `host`, so a record written under one spelling of an
 * account is found again under another.
 */
#include "UnsentAnswers.h"

#include "foundation/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>

namespace tessalo {
namespace {

QString normalEmail(const QString& email) { return email.trimmed().toLower(); }

}  // namespace

QString UnsentAnswers::host(const QUrl& url) {
  QString key = url.host(QUrl::FullyEncoded).toLower();
  if (url.port() >= 0) key += u':' + QString::number(url.port());
  return key;
}

void UnsentAnswers::keep(const QList<Server::Review>& answers, const std::optional<QString>& email,
                         const QUrl& server, const QString& folder, const QDateTime& now) {
  if (answers.isEmpty()) return;
  // The folder is made first, and a problem making it is thrown before anything is written.
  if (auto problem = makeFolder(folder)) throw FileError(*problem);
  UnsentAnswers record;
  if (email) record.email = normalEmail(*email);
  record.server = host(server);
  record.events = answers;
  record.keptAt = now;
  const QByteArray bytes = json::encode(record);
  // A fresh random name means each call makes a new file and never overwrites one kept earlier.
  const QString name = QStringLiteral("unsent-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() +
                       QStringLiteral(".json");
  if (auto problem = writeWholeFile(folder + u'/' + name, bytes)) throw FileError(*problem);
}

QList<UnsentAnswers::Held> UnsentAnswers::held(const QString& email, const QUrl& server, const QString& folder) {
  const QString wantedEmail = normalEmail(email);
  const QString wantedServer = host(server);
  QList<Held> found;
  const QDir dir(folder);
  // Names are random, so this name order means nothing; the order comes from the sort by `keptAt`
  // below.
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
    if (!name.startsWith(QLatin1String("unsent-")) || QFileInfo(name).suffix() != QLatin1String("json")) continue;
    try {
      UnsentAnswers record = json::decode<UnsentAnswers>(readWholeFile(dir.filePath(name)));
      // A record kept without an e-mail never equals a wanted e-mail, so it is never returned
      // here.
      if (record.email != wantedEmail || record.server != wantedServer) continue;
      found.append(Held{dir.filePath(name), std::move(record)});
    } catch (const DescribedError&) {
      continue;  // a damaged file waits where it is
    }
  }
  // Stable, so files with the same `keptAt` stay in name order.
  std::stable_sort(found.begin(), found.end(),
                   [](const Held& a, const Held& b) { return a.answers.keptAt < b.answers.keptAt; });
  return found;
}

void UnsentAnswers::discard(const QStringList& files) {
  // The result of `remove` is ignored, so a file that cannot be removed stays without any error.
  for (const QString& file : files) QFile::remove(file);
}

}  // namespace tessalo
