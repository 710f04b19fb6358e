/*
 * Supplies the controls for a build without an updater: `NoUpdater` answers every query with false
 * or nothing, shows only the running version in its status line, and ignores every request.
 * `none()` makes one instance on first use and never deletes it, so every caller shares it.
 */
#include "UpdateControls.h"

#include "foundation/Build.h"

namespace tessalo {
namespace {

class NoUpdater final : public UpdateControls {
 public:
  // Example: running 1.4 reads "Running v1.4.".
  QString statusLine() const override { return QStringLiteral("Running ") + runningDisplayVersion() + u'.'; }
  bool updaterRuns() const override { return false; }
  std::optional<QDateTime> lastChecked() const override { return std::nullopt; }
  bool checking() const override { return false; }
  std::optional<QString> offeredVersion() const override { return std::nullopt; }
  bool canUpdate() const override { return false; }
  std::optional<QUrl> notesURL() const override { return std::nullopt; }
  QString runningDisplayVersion() const override { return u'v' + Build::version(); }
  void checkQuietly() override {}
  void install() override {}
  bool automaticallyChecksForUpdates() const override { return false; }
  void setAutomaticallyChecksForUpdates(bool) override {}
  bool downloadsAutomatically() const override { return false; }
  void setDownloadsAutomatically(bool) override {}
};

}  // namespace

UpdateControls& UpdateControls::none() {
  static NoUpdater* controls = new NoUpdater;
  return *controls;
}

}  // namespace tessalo
