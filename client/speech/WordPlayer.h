// Playing a word's recording behind a small interface, so tests make no sound. One player plays
// one recording once and then reports exactly one of `failed` (no player could be made from the
// bytes: they never started) or `finished` (played to its end, or broke off after it began).
// Main thread only.
#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class QTemporaryFile;
class QMediaPlayer;
class QAudioOutput;

namespace tessalo {

class WordPlayer : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual void play(const QByteArray& bytes) = 0;
  // Silences the player; it reports nothing afterwards.
  virtual void stop() = 0;

  using Factory = std::function<std::unique_ptr<WordPlayer>()>;

 signals:
  void failed();
  void finished();
};

// Over QMediaPlayer and QAudioOutput. The media backend reports undecodable bytes late, so a
// player "can be made" once the media has loaded.
class MediaWordPlayer final : public WordPlayer {
  Q_OBJECT

 public:
  explicit MediaWordPlayer(QObject* parent = nullptr);
  ~MediaWordPlayer() override;

  void play(const QByteArray& bytes) override;
  void stop() override;

 private:
  void statusChanged(int status);
  void broke();
  void end(bool failed);

  std::unique_ptr<QAudioOutput> output_;
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QTemporaryFile> bytes_;
  bool started_ = false;
  bool done_ = false;
};

}  // namespace tessalo
