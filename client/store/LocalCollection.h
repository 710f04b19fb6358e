// The whole collection of a user who is not signed in: decks, cards, every answer given on this
// computer, the scheduling settings, the answer count at the last parameter fit and the device
// id. It lives in "collection.json" in the data folder, written whole and atomically; the first
// save of a launch that finds a file keeps the previous one as "collection.json.bak", and a file
// that cannot be read is moved aside, never written over. A plain value; used on the main thread.
#pragma once

#include "foundation/JsonCoding.h"
#include "foundation/SafeFile.h"
#include "foundation/Storage.h"
#include "service/Server.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tessalo {

struct SavedText;

struct LocalCollection {
  QList<Server::Deck> decks;
  QList<Server::Card> cards;
  Server::Reviews reviews;  // in the order recorded
  Server::Config config = defaultConfig();
  std::optional<quint32> fittedAtReviews;
  QString deviceID = newDeviceID();

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("decks", r.decks);
    v("cards", r.cards);
    v("reviews", r.reviews);
    v("config", r.config);
    v("fittedAtReviews", r.fittedAtReviews);
    v("deviceID", r.deviceID);
  }

  // How `open` found the file.
  struct Opened {
    enum class Outcome { unreadable, fresh, loaded };
    Outcome outcome = Outcome::fresh;
    std::optional<QString> keptAt;  // unreadable: where the file now lies, when it could be moved
    QString reason;                 // unreadable: why it could not be read

    bool operator==(const Opened&) const = default;
  };

  static constexpr const char* fileName = "collection.json";
  static constexpr const char* backupName = "collection.json.bak";

  static Server::Config defaultConfig();
  static QString newDeviceID();  // a random UUID, lower-case

  static QString fileURL(const Storage& storage = Storage::standard());
  // The collection in the file, or a new one; an unreadable file is recorded and set aside under
  // the time `nowMs` (milliseconds since 1970). Never fails.
  static std::pair<LocalCollection, Opened> open(const Storage& storage, qint64 nowMs);
  // Moves a file that cannot be read to "<prefix>.unreadable-<local yyyyMMdd-HHmmss of nowMs>.json"
  // in its folder. Answers the new place, or nothing when the move failed (the file then stays,
  // also when the new name is taken). Both outcomes are recorded.
  static std::optional<QString> setAside(const QString& path, const QString& prefix, const Storage& storage,
                                         qint64 nowMs);

  // Writes the collection. Throws FileError, or EncodeError for a value JSON cannot hold; the file
  // on disk is then as it was. Safe on another thread while the owner's collection changes, when
  // called on a copy: the copy shares the answers block by block and reads only its own.
  // `saved`, kept from one save of the file to the next, spares encoding the answers again.
  // A backup copy that cannot be written is recorded and tried again at the next save; the
  // collection is written all the same.
  void save(const Storage& storage = Storage::standard(), SavedText* saved = nullptr) const;

  // Edits. Decks and cards are found by exact id; ids that match nothing change nothing.
  void updateDeck(const QString& id, const QString& name, const std::optional<QString>& language);
  // Removes the deck and its cards; its answers and its sub-decks stay.
  void deleteDeck(const QString& id);
  // Replaces the card with the same id in place, or appends it; marks its deck as changed at
  // `nowMs`.
  void upsertCard(const Server::Card& card, qint64 nowMs);
  void deleteCard(const QString& id, qint64 nowMs);
  Server::Deck addDeck(const QString& name, const std::optional<QString>& language);

  // The picture names the picture cards use, without repeats, sorted.
  QStringList pictures() const;
  // The collection as the web service's upload: every deck, and the cards grouped into notes.
  Server::Upload uploadPayload() const;

 private:
  void touchDeck(const QString& id, qint64 nowMs);
};

// What a save of a store file keeps for the next: the file, held open, and where it holds the text
// of each settled block of its answer lists. The next save copies those blocks' text from it and
// encodes only the answers since, so that a save after one answer encodes a block's worth while
// none of the text is held in memory. Used by one save at a time, on any one thread.
struct SavedText {
  std::unique_ptr<WrittenFile> file;
  std::vector<std::vector<json::BlockText<Server::Review>>> lists;  // in the file's order
};

// A store file whose answer lists are encoded while it is written, so that their text is never
// whole in memory: pieces of text, and lists whose elements go between brackets the text holds.
using DocumentPiece = std::variant<QByteArrayView, const Server::Reviews*>;
// Writes the file atomically; throws FileError or EncodeError, and the file is then as it was.
// With `saved`, what the last write noted is used and, once this one succeeds, replaced.
void writeDocument(const QString& path, std::initializer_list<DocumentPiece> pieces, const Storage& storage,
                   SavedText* saved = nullptr);

}  // namespace tessalo
