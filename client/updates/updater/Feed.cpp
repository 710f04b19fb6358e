/*
 * Reads and checks the signed update feed. read caps the document's size and verifies the ed25519
 * signature over the "signed" string before parsing anything in it. It then turns each array
 * element into an UpdateItem through item(), dropping any that fail. newest picks the highest
 * version above the running one with Version::parse and compare. allowedAddress gates the feed's
 * own address and every address taken from an item.
 */
#include "Feed.h"

#include "Signature.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace tessalo::Version {

std::optional<QList<quint32>> parse(const QString& text) {
  const QStringList parts = text.split(u'.');
  // At most 8 parts of at most 9 digits, so toUInt always fits in quint32 (999,999,999 is below
  // 4,294,967,295). An empty part refuses "", "1." and "1..2".
  if (parts.size() > 8) return std::nullopt;
  QList<quint32> numbers;
  for (const QString& part : parts) {
    if (part.isEmpty() || part.size() > 9) return std::nullopt;
    for (QChar c : part) {
      // Only ASCII digits pass, so "1.0-beta", "+1" or " 1" are refused.
      if (c < u'0' || c > u'9') return std::nullopt;
    }
    numbers.append(part.toUInt());
  }
  return numbers;
}

std::strong_ordering compare(const QList<quint32>& a, const QList<quint32>& b) {
  // Compares numerically, padding the shorter list with zeros: [1,10] against [1,9] is greater at
  // index 1, and [1,2] against [1,2,0] is equal.
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const quint32 left = i < a.size() ? a[i] : 0;
    const quint32 right = i < b.size() ? b[i] : 0;
    if (left != right) return left <=> right;
  }
  return std::strong_ordering::equal;
}

}  // namespace tessalo::Version

namespace tessalo::Feed {
namespace {

QString text(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString(); }

// An optional address: absent or empty is an empty URL; one that is present must be allowed.
std::optional<QUrl> address(const QJsonObject& object, const char* key) {
  const QString value = text(object, key);
  // An empty URL means "none" and keeps the item; nullopt means a present address was refused,
  // which drops the whole item.
  if (value.isEmpty()) return QUrl();
  const QUrl url(value, QUrl::StrictMode);
  if (!allowedAddress(url)) return std::nullopt;
  return url;
}

std::optional<UpdateArchive> archive(const QJsonValue& value) {
  const QJsonObject object = value.toObject();
  UpdateArchive archive;
  const std::optional<QUrl> url = address(object, "url");
  // An archive without an address is refused.
  if (!url || url->isEmpty()) return std::nullopt;
  archive.url = *url;
  // A missing or non-numeric length reads as -1 and fails the test. The length must be a whole
  // number from 1 to archiveLimit (1 GiB); 1.5 or 0 is refused.
  const double length = object.value(QLatin1String("length")).toDouble(-1);
  if (length < 1 || length > double(archiveLimit) || std::floor(length) != length) return std::nullopt;
  archive.length = static_cast<qint64>(length);
  const auto decoded = QByteArray::fromBase64Encoding(text(object, "ed25519").toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  // The signature must be strict base64 of exactly signatureSize bytes.
  if (!decoded || decoded.decoded.size() != Signature::signatureSize) return std::nullopt;
  archive.signature = decoded.decoded;
  return archive;
}

std::optional<UpdateItem> item(const QJsonObject& object, const QString& architecture) {
  UpdateItem item;
  item.version = text(object, "version");
  if (!Version::parse(item.version)) return std::nullopt;
  item.displayVersion = text(object, "display_version");
  if (item.displayVersion.isEmpty()) item.displayVersion = item.version;
  if (const QString published = text(object, "published"); !published.isEmpty()) {
    const QDateTime date = QDateTime::fromString(published, Qt::ISODate);
    // An unreadable date leaves published unset instead of dropping the item.
    if (date.isValid()) item.published = date;
  }
  const auto info = address(object, "info_url");
  const auto notes = address(object, "release_notes_url");
  const auto fullNotes = address(object, "full_release_notes_url");
  // Any one refused address drops the item.
  if (!info || !notes || !fullNotes) return std::nullopt;
  item.infoURL = *info;
  item.releaseNotesURL = *notes;
  item.fullReleaseNotesURL = *fullNotes;
  item.description = text(object, "description");
  item.critical = object.value(QLatin1String("critical")).toBool(false);
  const QJsonValue archives = object.value(QLatin1String("archives"));
  // Absent "archives" keeps the item with no archive; a value that is not an object refuses it.
  if (!archives.isUndefined() && !archives.isObject()) return std::nullopt;
  const QJsonValue mine = archives.toObject().value(architecture);
  // When this architecture has an entry it must be a valid archive, or the item is dropped.
  if (!mine.isUndefined()) {
    item.archive = archive(mine);
    if (!item.archive) return std::nullopt;
  } else if (!archives.toObject().isEmpty()) {
    return std::nullopt;  // built for other computers only: nothing to offer here
  }
  return item;
}

}  // namespace

bool allowedAddress(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == u"https") return true;
  if (scheme != u"http") return false;
  if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
  const QHostAddress host(url.host());
  return !host.isNull() && host.isLoopback();
}

std::variant<QList<UpdateItem>, QString> read(const QByteArray& document, const QByteArray& publicKey,
                                              const QString& architecture) {
  if (document.size() > documentLimit) return QStringLiteral("The list of versions is too large.");
  // Invalid JSON yields an empty object, so it is reported as unsigned.
  const QJsonObject outer = QJsonDocument::fromJson(document).object();
  const QByteArray signedText = outer.value(QLatin1String("signed")).toString().toUtf8();
  const auto signature = QByteArray::fromBase64Encoding(outer.value(QLatin1String("ed25519")).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
  if (signedText.isEmpty() || !signature) return QStringLiteral("The list of versions is not signed.");
  // Verifies the exact UTF-8 bytes of the signed string, and only then parses them.
  if (!Signature::verify(publicKey, signedText, signature.decoded)) {
    return QStringLiteral("The list of versions does not carry Tessalo's signature.");
  }
  const QJsonDocument items = QJsonDocument::fromJson(signedText);
  if (!items.isArray()) return QStringLiteral("The list of versions could not be read.");
  QList<UpdateItem> found;
  for (const QJsonValue& value : items.array()) {
    // Elements that are not objects become empty objects, which fail on the missing version.
    if (auto parsed = item(value.toObject(), architecture)) found.append(std::move(*parsed));
  }
  return found;
}

std::optional<UpdateItem> newest(const QList<UpdateItem>& items, const QString& running) {
  // A running version that does not parse counts as [0], so any valid item is newer.
  const auto runningNumbers = Version::parse(running).value_or(QList<quint32>{0});
  std::optional<UpdateItem> best;
  QList<quint32> bestNumbers = runningNumbers;
  for (const UpdateItem& item : items) {
    const auto numbers = Version::parse(item.version);
    // Only strictly greater versions replace the best, so on equal versions the first item wins.
    // With running "1.4" and items 1.5, 1.4.0 and 1.10, the result is 1.10.
    if (numbers && Version::compare(*numbers, bestNumbers) == std::strong_ordering::greater) {
      best = item;
      bestNumbers = *numbers;
    }
  }
  return best;
}

}  // namespace tessalo::Feed
