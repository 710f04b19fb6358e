/*
 * Loads, saves and edits the local collection of decks and cards, and builds the upload payload
 * from it. `open` decodes the collection file and sets an unreadable file aside under a
 * timestamped name, starting over with an empty collection. `save` encodes everything except the
 * reviews, splices the reviews in through `writeDocument`, and first makes one backup copy per
 * folder per process. `writeDocument` can reuse review text encoded by the previous save, and it
 * starts afresh when that text is stale. `uploadPayload` groups cards into notes: basic cards
 * alone, cloze cards by deck and text, and picture cards by note id.
 */
#include "LocalCollection.h"

#include "foundation/FileWriter.h"
#include "foundation/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <map>

namespace tessalo {

namespace {

const QString kImageOcclusion = QStringLiteral("image_occlusion");
const QString kCloze = QStringLiteral("cloze");

// The folders whose collection file has been backed up in this process: one backup per launch.
QSet<QString>& backedUpFolders() {
  // Shared by every save in the process, so the mutex guards each access.
  static QSet<QString> folders;
  return folders;
}
QMutex backedUpMutex;

bool backedUp(const QString& folder) {
  QMutexLocker lock(&backedUpMutex);
  return backedUpFolders().contains(folder);
}

void markBackedUp(const QString& folder) {
  QMutexLocker lock(&backedUpMutex);
  backedUpFolders().insert(folder);
}

QString randomID() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// QString's own order compares UTF-16 units, which puts characters beyond U+FFFF (surrogate
// pairs) before U+E000..U+FFFF. Ranking the units from U+D800 up restores code-point order.
struct CodePointOrder {
  // Shifts the ranges so that surrogate units rank above the rest of the BMP. For example, U+E000
  // ranks 0xD800, and the high surrogate 0xD83D ranks 0xF83D, so a character beyond U+FFFF sorts
  // after U+E000 as it does by code point.
  static char16_t rank(char16_t unit) {
    if (unit < 0xD800) return unit;
    return unit >= 0xE000 ? char16_t(unit - 0x800) : char16_t(unit + 0x2000);
  }
  // A string sorts before any longer string it is a prefix of. Equal strings, or `b` being a
  // prefix of `a`, give false.
  bool operator()(QStringView a, QStringView b) const {
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (right == b.end()) return false;
    if (left == a.end()) return true;
    return rank(left->unicode()) < rank(right->unicode());
  }
};

void throwIf(const std::optional<QString>& problem) {
  if (problem) throw FileError(*problem);
}

QString unreadable(const QString& path, const QString& reason) {
  return QStringLiteral("The file %1 could not be read (%2).").arg(QDir::toNativeSeparators(path), reason);
}

// Treats an empty string like a missing one, so an empty pronunciation adds no field.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (text && !text->isEmpty()) return text;
  return std::nullopt;
}

// Cards sorted by ordinal; equal ordinals keep their order in the collection.
QList<Server::Card> byOrdinal(QList<Server::Card> cards) {
  std::stable_sort(cards.begin(), cards.end(),
                   [](const Server::Card& a, const Server::Card& b) { return a.ordinal < b.ordinal; });
  return cards;
}

Server::Upload::NotePayload noteFrom(const Server::Card& card, const QString& id, const QString& noteType) {
  Server::Upload::NotePayload note;
  note.id = id;
  note.deck_id = card.deck_id;
  note.tags = card.tags;
  note.note_type = noteType;
  return note;
}

void addPronunciation(Server::Upload::NotePayload& note, const Server::Card& card) {
  if (auto pronunciation = nonEmpty(card.pronunciation)) note.fields.insert(QStringLiteral("pronunciation"), *pronunciation);
}

Server::Upload::NotePayload basicNote(const Server::Card& card) {
  auto note = noteFrom(card, card.id, QStringLiteral("basic"));
  note.fields.insert(QStringLiteral("front"), card.front.value_or(QString()));
  note.fields.insert(QStringLiteral("back"), card.back.value_or(QString()));
  addPronunciation(note, card);
  // A basic note holds one card, with ordinal 0 and no suspension flag.
  note.cards.append({card.id, 0, std::nullopt});
  return note;
}

// Note-level fields come from the group's first card, which is the lowest ordinal after
// `byOrdinal`. Every card in the group becomes one of the note's cards with its own ordinal.
Server::Upload::NotePayload clozeNote(const QList<Server::Card>& group) {
  const Server::Card& first = group.first();
  auto note = noteFrom(first, first.id, kCloze);
  note.fields.insert(QStringLiteral("text"), first.text.value_or(QString()));
  note.fields.insert(QStringLiteral("extra"), first.extra.value_or(QString()));
  addPronunciation(note, first);
  for (const Server::Card& card : group) note.cards.append({card.id, card.ordinal, std::nullopt});
  return note;
}

Server::Upload::NotePayload pictureNote(const QString& noteID, const QList<Server::Card>& group) {
  const auto shown = std::find_if(group.begin(), group.end(),
                                  [](const Server::Card& card) { return !card.suspended.value_or(false); });
  // The first card that is not suspended supplies the note's fields, media and shapes. Only when
  // every card is suspended does the first card stand in.
  const Server::Card& representative = shown != group.end() ? *shown : group.first();
  auto note = noteFrom(representative, noteID, kImageOcclusion);
  note.fields.insert(QStringLiteral("extra"), representative.extra.value_or(QString()));
  for (const Server::Card& card : group) {
    // Suspension is sent only when it is true, and left out otherwise.
    note.cards.append({card.id, card.ordinal,
                       card.suspended.value_or(false) ? std::optional<bool>(true) : std::nullopt});
  }
  note.media_id = representative.media_id;
  note.shapes = representative.shapes.value_or(QList<Server::Card::Shape>());
  return note;
}

}  // namespace

Server::Config LocalCollection::defaultConfig() {
  Server::Config config;
  config.desired_retention = 0.9f;
  config.day_start_offset_min = 240;
  config.tuned = false;
  config.new_per_day = 30;
  return config;
}

QString LocalCollection::newDeviceID() { return randomID(); }

QString LocalCollection::fileURL(const Storage& storage) { return storage.path(QLatin1String(fileName)); }

// Pending writes are flushed first, so the file read is the latest one written. A missing file
// gives an empty collection with a default `Opened`. A file that fails to decode is recorded and
// set aside, and the result is empty with `keptAt` empty when the rename failed.
std::pair<LocalCollection, LocalCollection::Opened> LocalCollection::open(const Storage& storage, qint64 nowMs) {
  FileWriter::flushAll();
  const QString path = fileURL(storage);
  if (!QFile::exists(path)) return {LocalCollection{}, Opened{}};
  try {
    return {json::decode<LocalCollection>(MappedFile(path)), Opened{Opened::Outcome::loaded, std::nullopt, {}}};
  } catch (const DescribedError& error) {
    storage.recordError(QStringLiteral("collection"),
                        QStringLiteral("collection.json unreadable: ") + error.description());
    const auto keptAt = setAside(path, QStringLiteral("collection"), storage, nowMs);
    return {LocalCollection{}, Opened{Opened::Outcome::unreadable, keptAt, error.description()}};
  }
}

std::optional<QString> LocalCollection::setAside(const QString& path, const QString& prefix, const Storage& storage,
                                                qint64 nowMs) {
  // The copy lands beside the original as "<prefix>.unreadable-<local time to the second>.json".
  const QString stamp = QDateTime::fromMSecsSinceEpoch(nowMs).toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString target = QFileInfo(path).absolutePath() + u'/' + prefix + QStringLiteral(".unreadable-") + stamp +
                         QStringLiteral(".json");
  QFile file(path);
  // rename never replaces an existing file, so a second file set aside in the same second stays.
  if (!file.rename(target)) {
    storage.recordError(QStringLiteral("collection"),
                        QStringLiteral("could not set aside %1: %2").arg(path, file.errorString()));
    return std::nullopt;
  }
  storage.recordError(QStringLiteral("collection"), QStringLiteral("set aside at ") + target);
  return target;
}

void LocalCollection::save(const Storage& storage, SavedText* saved) const {
  // Encoding the collection with its reviews emptied must end in `"reviews":[]}`. Chopping two
  // bytes leaves `"reviews":[`, and the write below puts the reviews and then `]}` after it. If
  // the key did not sort last, the check throws before anything is written.
  LocalCollection rest = *this;
  rest.reviews = Server::Reviews();
  // The answers' key sorts last, so the rest's text ends with their empty list.
  static const QByteArray emptyReviews = QByteArrayLiteral("\"reviews\":[]}");
  QByteArray head = json::encode(rest);
  if (!head.endsWith(emptyReviews)) throw EncodeError(QStringLiteral("The collection's answers could not be placed."));
  head.chop(2);

  // The folder is created first, and a failure throws as a `FileError`.
  throwIf(makeFolder(storage.folder));
  const QString path = fileURL(storage);
  // Only a file is backed up: whatever else stands in its place makes the write below fail as
  // a write, which is what the user is told.
  if (!backedUp(storage.folder) && QFileInfo(path).isFile()) {
    // Copied a piece at a time: the file may be hundreds of megabytes.
    const auto failed = writeWholeFileInPieces(
        storage.path(QLatin1String(backupName)),
        [&](const PutPiece& put) {
          QFile previous(path);
          if (!previous.open(QIODevice::ReadOnly)) throw FileError(unreadable(path, previous.errorString()));
          // The copy moves 1 MiB (1 << 20 bytes) at a time. It stops at end of file or when the
          // writer refuses a piece.
          QByteArray buffer(qsizetype{1} << 20, Qt::Uninitialized);
          for (;;) {
            const qint64 got = previous.read(buffer.data(), buffer.size());
            if (got < 0) throw FileError(unreadable(path, previous.errorString()));
            if (got == 0 || !put(QByteArrayView(buffer.constData(), got))) return;
          }
        },
        storage.beforeReplace);
    // The answers matter more than the copy: the collection is still written, which replaces the
    // old file only once the new one is whole, and the next save tries the copy again.
    if (failed) {
      storage.recordError(QStringLiteral("collection"), QStringLiteral("no backup copy: ") + *failed);
    } else {
      markBackedUp(storage.folder);
    }
  }
  // Written as three pieces: the encoded head, the review list encoded element by element, and the
  // closing `]}`.
  writeDocument(path, {QByteArrayView(head), &reviews, QByteArrayView("]}")}, storage, saved);
}

namespace {

void writeDocumentOnce(const QString& path, std::initializer_list<DocumentPiece> pieces, const Storage& storage,
                       SavedText* saved) {
  // Without `saved`, there are no earlier blocks to reuse and nothing is remembered for next time.
  static const SavedText nothing;
  static const std::vector<json::BlockText<Server::Review>> noBlocks;
  const SavedText& earlier = saved ? *saved : nothing;
  SavedText next;
  throwIf(writeWholeFileInPieces(
      path,
      [&](const PutPiece& put) {
        qint64 at = 0;
        // Keeps `at` equal to the bytes written so far, so that the review encoder knows where
        // each element starts in the new file.
        const PutPiece counted = [&](QByteArrayView bytes) {
          at += bytes.size();
          return put(bytes);
        };
        for (const DocumentPiece& piece : pieces) {
          if (std::holds_alternative<QByteArrayView>(piece)) {
            if (!counted(std::get<QByteArrayView>(piece))) return;
            continue;
          }
          // Each review piece matches by position with the same list in the earlier save, so its
          // earlier blocks can be reused.
          const std::size_t list = next.lists.size();
          next.lists.emplace_back();
          const bool taken = json::encodeElements(
              *std::get<const Server::Reviews*>(piece), counted, at,
              list < earlier.lists.size() ? earlier.lists[list] : noBlocks,
              earlier.file.get(), saved ? &next.lists.back() : nullptr);
          if (!taken) return;
        }
      },
      storage.beforeReplace, saved ? &next.file : nullptr));
  // The remembered text is replaced only after the whole file was written without throwing.
  if (saved) *saved = std::move(next);
}

}  // namespace

void writeDocument(const QString& path, std::initializer_list<DocumentPiece> pieces, const Storage& storage,
                   SavedText* saved) {
  // If the file from the last save changed on disk, none of its text can be reused.
  if (saved && saved->file && !saved->file->unchanged()) *saved = SavedText();
  try {
    writeDocumentOnce(path, pieces, storage, saved);
  } catch (const json::StaleText&) {
    // The earlier file failed us midway: nothing was replaced, and everything is encoded afresh.
    *saved = SavedText();
    writeDocumentOnce(path, pieces, storage, saved);
  }
}

// Renames the first deck with the id; an unknown id changes nothing.
void LocalCollection::updateDeck(const QString& id, const QString& name, const std::optional<QString>& language) {
  for (Server::Deck& deck : decks) {
    if (deck.id != id) continue;
    deck.name = name;
    deck.language = language;
    return;
  }
}

// The deck's cards go with it.
void LocalCollection::deleteDeck(const QString& id) {
  decks.removeIf([&](const Server::Deck& deck) { return deck.id == id; });
  cards.removeIf([&](const Server::Card& card) { return card.deck_id == id; });
}

// Replaces the card with the same id or appends a new one, then stamps the card's deck with
// `nowMs`.
void LocalCollection::upsertCard(const Server::Card& card, qint64 nowMs) {
  const auto found = std::find_if(cards.begin(), cards.end(), [&](const Server::Card& c) { return c.id == card.id; });
  if (found != cards.end()) {
    *found = card;
  } else {
    cards.append(card);
  }
  touchDeck(card.deck_id, nowMs);
}

// An unknown id neither removes anything nor touches a deck.
void LocalCollection::deleteCard(const QString& id, qint64 nowMs) {
  const auto found = std::find_if(cards.begin(), cards.end(), [&](const Server::Card& c) { return c.id == id; });
  if (found == cards.end()) return;
  const QString deckID = found->deck_id;
  cards.removeIf([&](const Server::Card& card) { return card.id == id; });
  touchDeck(deckID, nowMs);
}

// The new deck gets a random id and no update time.
Server::Deck LocalCollection::addDeck(const QString& name, const std::optional<QString>& language) {
  Server::Deck deck;
  deck.id = randomID();
  deck.name = name;
  deck.language = language;
  decks.append(deck);
  return deck;
}

void LocalCollection::touchDeck(const QString& id, qint64 nowMs) {
  for (Server::Deck& deck : decks) {
    if (deck.id != id) continue;
    deck.updated_ms = nowMs;
    return;
  }
}

// Each media id is listed once, sorted, and only for picture cards that have one.
QStringList LocalCollection::pictures() const {
  QSet<QString> names;
  for (const Server::Card& card : cards) {
    if (card.note_type == kImageOcclusion && card.media_id) names.insert(*card.media_id);
  }
  QStringList sorted(names.begin(), names.end());
  sorted.sort();
  return sorted;
}

// Basic notes come first, in collection order, then cloze notes, then picture notes. Picture cards
// without a note id go into no note.
Server::Upload LocalCollection::uploadPayload() const {
  Server::Upload upload;
  upload.decks = decks;

  // Cloze groups follow in the order their first card appears; picture groups by note id.
  QList<QString> clozeOrder;
  QHash<QString, QList<Server::Card>> clozeGroups;
  std::map<QString, QList<Server::Card>, CodePointOrder> pictureGroups;
  for (const Server::Card& card : cards) {
    if (card.note_type == kCloze) {
      // Cards of one deck with the same text form one cloze note. The 0x0001 separator keeps the
      // deck id and the text from running together in the key.
      const QString key = card.deck_id + QChar(0x0001) + card.text.value_or(QString());
      if (!clozeGroups.contains(key)) clozeOrder.append(key);
      clozeGroups[key].append(card);
    } else if (card.note_type == kImageOcclusion) {
      if (card.note_id) pictureGroups[*card.note_id].append(card);
    } else {
      upload.notes.append(basicNote(card));
    }
  }
  for (const QString& key : clozeOrder) upload.notes.append(clozeNote(byOrdinal(clozeGroups.value(key))));
  for (const auto& [noteID, group] : pictureGroups) upload.notes.append(pictureNote(noteID, byOrdinal(group)));
  return upload;
}

}  // namespace tessalo
