/*
 * Implements MediaWordPlayer: `play` writes the bytes to a temporary file and gives it to
 * QMediaPlayer, the player's status signal starts playback once the media has loaded, and each
 * outcome passes through `end`, which emits at most one signal.
 */
#include "WordPlayer.h"

#include <QAudioOutput>
#include <QTemporaryFile>
#include <QUrl>
#include <QMediaPlayer>

namespace tessalo {

MediaWordPlayer::MediaWordPlayer(QObject* parent)
    : WordPlayer(parent), output_(std::make_unique<QAudioOutput>()), player_(std::make_unique<QMediaPlayer>()) {
  player_->setAudioOutput(output_.get());
  connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this,
          [this](QMediaPlayer::MediaStatus status) { statusChanged(status); });
  connect(player_.get(), &QMediaPlayer::errorOccurred, this, [this] { broke(); });
}

MediaWordPlayer::~MediaWordPlayer() {
  // Setting done_ and disconnecting before stopping means a status or error raised by `stop`
  // cannot reach `end` while the object is being destroyed.
  done_ = true;
  player_->disconnect(this);
  player_->stop();
}

void MediaWordPlayer::play(const QByteArray& bytes) {
  // The GStreamer backend of Qt 6.4 never loads from a device: it plays a file.
  bytes_ = std::make_unique<QTemporaryFile>();
  // A short write or failed flush is reported as `failed`, since playback never began.
  if (!bytes_->open() || bytes_->write(bytes) != bytes.size() || !bytes_->flush()) {
    end(true);
    return;
  }
  player_->setSource(QUrl::fromLocalFile(bytes_->fileName()));
}

void MediaWordPlayer::stop() {
  done_ = true;
  player_->stop();
}

void MediaWordPlayer::statusChanged(int status) {
  switch (status) {
    case QMediaPlayer::LoadedMedia:
      // started_ keeps a repeated LoadedMedia from restarting playback, and done_ keeps a player
      // that was stopped before loading from starting.
      if (!started_ && !done_) {
        started_ = true;
        player_->play();
      }
      break;
    case QMediaPlayer::EndOfMedia:
      end(false);
      break;
    case QMediaPlayer::InvalidMedia:
      broke();
      break;
    default:
      break;
  }
}

// An error before playback began counts as a failure to start; after it began, it counts as
// finished.
void MediaWordPlayer::broke() { end(!started_); }

void MediaWordPlayer::end(bool failedToStart) {
  // done_ makes the first outcome the only one; `stop` sets it too, so nothing is reported
  // afterwards.
  if (done_) return;
  done_ = true;
  if (failedToStart) {
    emit failed();
  } else {
    emit finished();
  }
}

}  // namespace tessalo
