// One version the update feed offers, as read from its signed items, and the failure of an
// update step: domain "updater" and a code naming the step that failed.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessalo {

struct UpdateArchive {
  QUrl url;
  qint64 length = 0;
  QByteArray signature;  // Ed25519 over the archive's bytes, 64 bytes
};

struct UpdateItem {
  QString version;         // dotted numbers, compared with the running version
  QString displayVersion;  // what the user reads
  std::optional<QDateTime> published;
  QUrl infoURL;
  QUrl releaseNotesURL;
  QUrl fullReleaseNotesURL;
  QString description;
  bool critical = false;
  std::optional<UpdateArchive> archive;  // for this computer's architecture

  // Nothing to install: the item only tells of a version.
  bool informationOnly() const { return !archive.has_value(); }
};

struct UpdateError {
  static constexpr const char* updaterDomain = "updater";
  // The codes of the situations the update window explains; 1001 is not a failure.
  enum Code {
    feedUnreadable = 1000,
    noUpdate = 1001,
    feedRefused = 1002,
    cannotReplaceHere = 1003,
    rootNotWritable = 1005,
    downloadFailed = 2000,
    downloadWrongLength = 2001,
    archiveUnsigned = 3000,
    archiveUnpackFailed = 3001,
    archiveNoProgram = 3002,
    installMoveFailed = 4000,
    installLinkFailed = 4001,
    installSyncFailed = 4005,
    relaunchFailed = 4012,
    notConfigured = 5000,
  };

  QString domain = QString::fromLatin1(updaterDomain);
  int code = 0;
  QString description;
};

}  // namespace tessalo
