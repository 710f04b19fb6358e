// Our updater: reads the signed feed, offers the newest version, downloads its archive into the
// versions folder, checks the archive's signature before unpacking it, unpacks it guarded,
// checks that the new program answers "--version", moves it beside the running version and
// makes it current, then relaunches. Checks daily while automatic checks are on; with automatic
// downloads, a version found by the daily check is made ready quietly and made current when the
// application quits. Main thread only.
#pragma once

#include "InstallLayout.h"
#include "Unpack.h"
#include "Updater.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace tessalo {

class FeedUpdater : public QObject, public Updater {
  Q_OBJECT

 public:
  struct Config {
    QUrl feed;
    QByteArray publicKey;  // raw Ed25519 key, 32 bytes
    QString runningVersion;
    QString executable;    // the running program's path
    QString architecture;  // the feed's key for this computer's archives
    Unpack::Limits limits = {};
    std::chrono::milliseconds timeout{30000};  // of an exchange in which nothing moves
    std::chrono::milliseconds programCheck{10000};
    std::function<void()> quit;  // ends the event loop to relaunch
  };

  // Settings keys of the updater's own.
  static constexpr const char* automaticChecksKey = "updaterAutomaticallyChecks";
  static constexpr const char* automaticDownloadsKey = "updaterAutomaticallyDownloads";
  static constexpr const char* lastCheckKey = "updaterLastCheck";
  static constexpr const char* skippedKey = "updaterSkippedVersion";
  static constexpr std::chrono::hours checkInterval{24};

  FeedUpdater(Config config, QSettings& settings, UpdateUserDriver& driver, UpdaterDelegate& delegate,
              QObject* parent = nullptr);
  ~FeedUpdater() override;

  std::optional<UpdateError> start() override;
  void checkForUpdateInformation() override;
  void checkForUpdates() override;
  bool automaticallyChecksForUpdates() const override;
  void setAutomaticallyChecksForUpdates(bool value) override;
  bool automaticallyDownloadsUpdates() const override;
  void setAutomaticallyDownloadsUpdates(bool value) override;
  std::optional<QDateTime> lastUpdateCheckDate() const override;
  bool canReplaceItself() const override;

  // The daily check, as its timer runs it.
  void runScheduledCheck();
  // The version made ready quietly, to be made current at quit; empty when none.
  const QString& pendingAtQuit() const { return pendingAtQuit_; }
  // Makes the quietly prepared version current; run when the application quits.
  void installPendingAtQuit();

 private:
  enum class Kind { probe, user, scheduled };
  struct Conversation;

  QCoro::Task<> check(Kind kind);
  QCoro::Task<std::variant<std::optional<UpdateItem>, UpdateError>> readFeed();
  QCoro::Task<> fetchNotes(std::shared_ptr<Conversation> conversation, QUrl address);
  void offer(std::shared_ptr<Conversation> conversation, const UpdateItem& item, bool userInitiated);
  void answerFound(std::shared_ptr<Conversation> conversation, const UpdateItem& item, UpdateChoice choice);
  QCoro::Task<> download(std::shared_ptr<Conversation> conversation, UpdateItem item);
  QCoro::Task<std::optional<UpdateError>> prepare(std::shared_ptr<Conversation> conversation, UpdateItem item);
  void answerReady(std::shared_ptr<Conversation> conversation, const UpdateItem& item, UpdateChoice choice);
  void fail(const std::shared_ptr<Conversation>& conversation, const UpdateError& error);
  std::optional<UpdateError> installRefusal() const;
  void finishCycle(const std::optional<UpdateError>& error);

  Config config_;
  QSettings& settings_;
  UpdateUserDriver& driver_;
  UpdaterDelegate& delegate_;
  std::optional<InstallLayout> layout_;
  QTimer daily_;
  bool started_ = false;
  bool reading_ = false;  // a feed read is under way; a probe joins it
  std::shared_ptr<Conversation> conversation_;  // the user's, while one is open
  QString pendingAtQuit_;
};

}  // namespace tessalo
