// The export source document: the one JSON text through which a collection kept on this computer
// goes to the engine for an Anki export. Built from a copy of the local collection for one
// export and never stored. Plain values whose members are named exactly as their JSON keys.
#pragma once

#include "store/LocalCollection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tessalo {

struct ExportSource {
  struct Deck {
    QString id;
    QString name;  // the deck's own name, not its path
    std::optional<QString> parent_id;

    bool operator==(const Deck&) const = default;
    template <class R, class V>
    static void members(R& r, V&& v) {
      v("id", r.id);
      v("name", r.name);
      v("parent_id", r.parent_id);
    }
  };

  struct Media {
    QString id;  // the picture's media id in the local picture store

    bool operator==(const Media&) const = default;
    template <class R, class V>
    static void members(R& r, V&& v) {
      v("id", r.id);
    }
  };

  struct Note {
    QString id;
    QString deck_id;
    QString note_type;
    QList<QList<QString>> fields;  // [key, value] pairs
    QString tags;
    qint64 created_ms = 0;
    std::optional<QString> media_id;
    std::optional<QList<wire::Card::Shape>> shapes;

    bool operator==(const Note&) const = default;
    template <class R, class V>
    static void members(R& r, V&& v) {
      v("id", r.id);
      v("deck_id", r.deck_id);
      v("note_type", r.note_type);
      v("fields", r.fields);
      v("tags", r.tags);
      v("created_ms", r.created_ms);
      v("media_id", r.media_id);
      v("shapes", r.shapes);
    }
  };

  struct Card {
    QString id;
    QString note_id;
    QString deck_id;
    qint64 ordinal = 0;
    bool suspended = false;
    qint64 created_ms = 0;

    bool operator==(const Card&) const = default;
    template <class R, class V>
    static void members(R& r, V&& v) {
      v("id", r.id);
      v("note_id", r.note_id);
      v("deck_id", r.deck_id);
      v("ordinal", r.ordinal);
      v("suspended", r.suspended);
      v("created_ms", r.created_ms);
    }
  };

  struct Review {
    QString id;
    QString card_id;
    qint64 at_ms = 0;
    qint64 rating = 0;
    qint64 duration_ms = 0;

    bool operator==(const Review&) const = default;
    template <class R, class V>
    static void members(R& r, V&& v) {
      v("id", r.id);
      v("card_id", r.card_id);
      v("at_ms", r.at_ms);
      v("rating", r.rating);
      v("duration_ms", r.duration_ms);
    }
  };

  qint64 now_ms = 0;
  qint64 utc_offset_seconds = 0;
  QList<Deck> decks;
  QList<Media> media;
  QList<Note> notes;
  QList<Card> cards;
  QList<Review> reviews;

  bool operator==(const ExportSource&) const = default;
  template <class R, class V>
  static void members(R& r, V&& v) {
    v("now_ms", r.now_ms);
    v("utc_offset_seconds", r.utc_offset_seconds);
    v("decks", r.decks);
    v("media", r.media);
    v("notes", r.notes);
    v("cards", r.cards);
    v("reviews", r.reviews);
  }

  // The document of a signed-out collection at `nowMs`. The time-zone offset is the zone's at the
  // earliest moment the document holds, so a collection begun in winter keeps its winter offset.
  static ExportSource local(const LocalCollection& collection, qint64 nowMs, const QTimeZone& timeZone);

  // A note's fields as [key, value] pairs: "front", "back", "text", "extra", "pronunciation" and
  // "image_side" first, in that order, then the other keys sorted by Unicode scalar values.
  static QList<QList<QString>> fieldPairs(const QMap<QString, QString>& fields);

  // Compact UTF-8 JSON with the keys of every object in ascending order and absent values left
  // out. Throws EncodeError for a box coordinate that is not a finite number.
  QByteArray json() const;
};

namespace ExportNaming {

// The package's file name: the deck's name reduced to letters, numbers, spaces, "_", "." and
// "-" (at most 80 characters), or "Tessalo.apkg" for the whole collection.
QString filename(const std::optional<QString>& deckName);

}  // namespace ExportNaming

}  // namespace tessalo
