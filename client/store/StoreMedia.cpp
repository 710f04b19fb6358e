// Pictures and recorded words of cards, problem reports and field fixes. Addresses come from the
// web service; only http(s) ones are followed, so a card cannot point the application at a file
// or another scheme.
#include "Store.h"

#include "foundation/Background.h"
#include "pictures/LocalMedia.h"
#include "pictures/PairedMedia.h"
#include "pictures/PictureIntake.h"

#include <QFile>
#include <QPointer>
#include <QSet>

namespace tessalo {

std::optional<QUrl> Store::serviceAddress(const QString& text) const {
  const auto stored = credentials();
  if (!stored) return std::nullopt;
  const QUrl relative(text, QUrl::StrictMode);
  if (!relative.isValid()) return std::nullopt;
  const QUrl resolved = stored->baseURL.resolved(relative);
  const QString scheme = resolved.scheme().toLower();
  if (!resolved.isValid() || resolved.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    return std::nullopt;
  }
  return resolved;
}

QCoro::Task<Store::KeptPicture> Store::keepPicture(QByteArray bytes) {
  if (mode_ != Mode::local) throw Server::Failure::refused(QStringLiteral("Cards in a synced collection are made on the web."));
  // The folder is named before waiting: the store may be gone when the picture is ready.
  const LocalMedia media{dataFolder() + QStringLiteral("/Media")};
  // The task is named: a temporary in the awaited expression is destroyed twice by some compilers.
  auto preparing = inBackground([bytes = std::move(bytes)]() { return PictureIntake::prepare(bytes); }, QThread::HighPriority);
  const PictureIntake::Picture picture = co_await preparing;
  KeptPicture kept;
  kept.mediaID = media.store(picture.data);
  kept.ratio = picture.width < 1 ? 0.75 : static_cast<double>(picture.height) / picture.width;
  co_return kept;
}

std::optional<QUrl> Store::imageURL(const Server::Card& card) const {
  if (card.image_url && credentials()) {
    const auto address = serviceAddress(*card.image_url);
    if (!address) return std::nullopt;
    if (const auto blob = PairedMedia::blob(*address)) {
      const QString file = PairedMedia::directory(services_.storage) + u'/' + *blob;
      if (QFile::exists(file)) return QUrl::fromLocalFile(file);
    }
    return address;
  }
  if (mode_ == Mode::local && card.media_id && LocalMedia::isDigest(*card.media_id)) {
    return QUrl::fromLocalFile(dataFolder() + QStringLiteral("/Media/") + *card.media_id);
  }
  return std::nullopt;
}

QCoro::Task<void> Store::prefetchPictures() {
  if (mode_ != Mode::paired || prefetching_ || !credentials()) co_return;
  // The run fetches the pictures of the collection open now, and stops when another one opens.
  const std::shared_ptr<const OpenCollection> collection = open_;
  prefetching_ = true;
  const CardMap cards = cards_;
  const QString folder = PairedMedia::directory(services_.storage);
  QSet<QString> seen;
  int fetched = 0;
  try {
    for (const auto& card : cards) {
      if (!card.image_url) continue;
      const auto address = serviceAddress(*card.image_url);
      if (!address) continue;
      const auto blob = PairedMedia::blob(*address);
      if (!blob || seen.contains(*blob)) continue;
      seen.insert(*blob);
      if (QFile::exists(folder + u'/' + *blob)) continue;
      auto downloading = bound(collection, PairedMedia::download(*address, *blob, services_.storage));
      const bool kept = co_await downloading;
      if (kept) ++fetched;
    }
  } catch (const Superseded&) {
    recordSuperseded(*collection, QStringLiteral("pictures"));
    co_return;
  }
  if (fetched > 0) {
    record(QStringLiteral("pictures.kept"), QStringLiteral("%1 new, %2 in this collection").arg(fetched).arg(seen.size()));
  }
  prefetching_ = false;
}

std::optional<QUrl> Store::wordAudioURL(const Server::Card& card) const {
  if (!card.word_audio) return std::nullopt;
  return serviceAddress(card.word_audio->url);
}

std::optional<QUrl> Store::webURL(const Server::Deck& deck) const {
  const auto stored = credentials();
  if (!stored) return std::nullopt;
  QUrl url = stored->baseURL;
  QString path = url.path(QUrl::FullyEncoded);
  if (!path.endsWith(u'/')) path += u'/';
  // The id is one path segment whatever it holds.
  url.setPath(path + QStringLiteral("decks/") + QString::fromLatin1(QUrl::toPercentEncoding(deck.id)), QUrl::TolerantMode);
  return url;
}

bool Store::canFix() const {
  return mode_ == Mode::paired && open_->cache && open_->cache->collection.can_fix.value_or(false);
}

QCoro::Task<Server::Card::ReportRef> Store::report(Server::Card card, QString message) {
  QPointer<Store> self(this);
  Server::Card::ReportRef sent = co_await server_.report(card.id, message);
  if (self) record(QStringLiteral("report.sent"), QStringLiteral("card ") + card.id);
  co_return sent;
}

QCoro::Task<QMap<QString, QString>> Store::noteFields(QString noteID) { co_return co_await server_.noteFields(noteID); }

QCoro::Task<void> Store::fix(QString noteID, QString field, QString value) {
  QPointer<Store> self(this);
  co_await server_.fix(noteID, field, value);
  if (self) record(QStringLiteral("fix.saved"), QStringLiteral("note ") + noteID + u' ' + field);
}

}  // namespace tessalo
