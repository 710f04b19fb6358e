// Answers given while signed in that had not reached the service when the user signed out. Each
// sign-out with such answers writes one file "unsent-<random uuid>.json" in the data folder,
// tagged with the account's e-mail and the server key; a later sign-in to the same account and
// server brings them back and deletes the files once they are safe in its signed-in copy.
// Plain functions over files; used on the main thread.
#pragma once

#include "foundation/ReferenceDate.h"
#include "service/Server.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessalo {

struct UnsentAnswers {
  std::optional<QString> email;  // trimmed and lower-cased
  QString server;                // the server key of the base URL
  QList<Server::Review> events;
  QDateTime keptAt;

  bool operator==(const UnsentAnswers&) const = default;
  template <class R, class V>
  static void members(R& r, V&& v) {
    v("email", r.email);
    v("server", r.server);
    v("events", r.events);
    v("keptAt", r.keptAt);
  }

  struct Held;

  // Writes one new file; nothing for an empty list. Throws FileError or EncodeError.
  static void keep(const QList<Server::Review>& answers, const std::optional<QString>& email,
                   const QUrl& server, const QString& folder, const QDateTime& now);
  // The files kept for that e-mail (as typed) and server, oldest first. Unreadable files are
  // skipped and left in place. Never throws.
  static QList<Held> held(const QString& email, const QUrl& server, const QString& folder);
  // Removes the files; one that cannot be removed is left. Never throws.
  static void discard(const QStringList& files);
  // The lower-cased host, with ":" and the port when the address names one.
  static QString host(const QUrl& url);
};

struct UnsentAnswers::Held {
  QString file;
  UnsentAnswers answers;
};

}  // namespace tessalo
