// The records the application and the web service exchange: decks, cards, answers, scheduling
// settings, account data. They are also the application's own vocabulary (the local collection
// and the signed-in cache keep them). Members are named exactly as their JSON keys; each record's
// `members` lists them once for coding and hashing (see foundation/JsonCoding.h). `Server` exposes
// them as nested names (`Server::Card`, ...).
#pragma once

#include "foundation/JsonCoding.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessalo::wire {

// The signed-in device's credentials. Never sent to the service; kept in the keychain, so its
// keys are camel-case.
struct Credentials {
  QUrl baseURL;
  QString deviceID;
  QString token;
  std::optional<QString> email;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("baseURL", r.baseURL);
    v("deviceID", r.deviceID);
    v("token", r.token);
    v("email", r.email);
  }
};

// Its ids are mostly UUIDs, held in 16 bytes each: a collection keeps a million of these.
struct Review {
  CompactId id;
  CompactId card_id;
  qint64 at_ms = 0;
  quint8 rating = 0;
  quint32 duration_ms = 0;
  CompactId device_id;

  bool operator==(const Review&) const = default;
  template <class R, class V>
  static void members(R& r, V&& v) {
    v("id", r.id);
    v("card_id", r.card_id);
    v("at_ms", r.at_ms);
    v("rating", r.rating);
    v("duration_ms", r.duration_ms);
    v("device_id", r.device_id);
  }
};

// Every answer of a collection, and the signed-in answers: lists that grow by appends while the
// file writer holds a snapshot of them, which a block list lets it share.
using Reviews = BlockList<Review>;

// A card's starting state carried over from an imported collection (SM-2 form).
struct Seed {
  QString card_id;
  float ease_factor = 0;
  float interval_days = 0;
  qint64 last_reviewed_ms = 0;
  quint32 reps = 0;
  quint32 lapses = 0;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("card_id", r.card_id);
    v("ease_factor", r.ease_factor);
    v("interval_days", r.interval_days);
    v("last_reviewed_ms", r.last_reviewed_ms);
    v("reps", r.reps);
    v("lapses", r.lapses);
  }
};

struct Deck {
  QString id;
  QString name;
  std::optional<QString> parent_id;
  std::optional<QString> language;
  std::optional<QString> priority;
  std::optional<qint64> new_cards_per_day;
  std::optional<qint64> updated_ms;

  // 0 for exactly "first", 1 for exactly "after", nothing for any other word or none.
  std::optional<quint32> priorityTier() const;

  bool operator==(const Deck&) const = default;
  template <class R, class V>
  static void members(R& r, V&& v) {
    v("id", r.id);
    v("name", r.name);
    v("parent_id", r.parent_id);
    v("language", r.language);
    v("priority", r.priority);
    v("new_cards_per_day", r.new_cards_per_day);
    v("updated_ms", r.updated_ms);
  }
};

struct Card {
  // One hidden box of a picture card, in fractions of the picture's width and height.
  struct Shape {
    qint64 ord = 0;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    bool operator==(const Shape&) const = default;
    template <class R, class V>
    static void members(R& r, V&& v) {
      v("ord", r.ord);
      v("x", r.x);
      v("y", r.y);
      v("w", r.w);
      v("h", r.h);
    }
  };

  // The problem report the user sent on a card, as the service keeps it.
  struct ReportRef {
    QString status;
    QString words;
    QString message;
    std::optional<QString> reply;

    bool operator==(const ReportRef&) const = default;
    template <class R, class V>
    static void members(R& r, V&& v) {
      v("status", r.status);
      v("words", r.words);
      v("message", r.message);
      v("reply", r.reply);
    }
  };

  struct WordAudioRef {
    QString side;
    QString text;
    QString url;

    bool operator==(const WordAudioRef&) const = default;
    template <class R, class V>
    static void members(R& r, V&& v) {
      v("side", r.side);
      v("text", r.text);
      v("url", r.url);
    }
  };

  // A caption about the card's word with an optional link.
  struct Lark {
    QString caption;
    std::optional<QString> link_label;
    std::optional<QString> link;

    bool operator==(const Lark&) const = default;
    template <class R, class V>
    static void members(R& r, V&& v) {
      v("caption", r.caption);
      v("link_label", r.link_label);
      v("link", r.link);
    }
  };

  QString id;
  QString deck_id;
  qint64 ordinal = 0;
  QString note_type;
  QString tags;
  std::optional<QString> front;
  std::optional<QString> back;
  std::optional<QString> text;
  std::optional<QString> extra;
  std::optional<QString> image_url;
  std::optional<double> image_ratio;
  std::optional<QString> image_side;
  std::optional<QList<Shape>> shapes;
  std::optional<QString> pronunciation;
  std::optional<QString> pronunciation_side;
  std::optional<bool> reversed;
  std::optional<qint64> added_ms;
  std::optional<Lark> lark;
  std::optional<WordAudioRef> word_audio;
  std::optional<QString> speak_side;
  std::optional<ReportRef> report;
  std::optional<QString> note_id;
  std::optional<QString> media_id;
  std::optional<bool> suspended;

  bool operator==(const Card&) const = default;
  template <class R, class V>
  static void members(R& r, V&& v) {
    v("id", r.id);
    v("deck_id", r.deck_id);
    v("ordinal", r.ordinal);
    v("note_type", r.note_type);
    v("tags", r.tags);
    v("front", r.front);
    v("back", r.back);
    v("text", r.text);
    v("extra", r.extra);
    v("image_url", r.image_url);
    v("image_ratio", r.image_ratio);
    v("image_side", r.image_side);
    v("shapes", r.shapes);
    v("pronunciation", r.pronunciation);
    v("pronunciation_side", r.pronunciation_side);
    v("reversed", r.reversed);
    v("added_ms", r.added_ms);
    v("lark", r.lark);
    v("word_audio", r.word_audio);
    v("speak_side", r.speak_side);
    v("report", r.report);
    v("note_id", r.note_id);
    v("media_id", r.media_id);
    v("suspended", r.suspended);
  }
};

// The collection's scheduling settings.
struct Config {
  float desired_retention = 0;
  qint64 day_start_offset_min = 0;
  std::optional<QList<float>> parameters;
  std::optional<bool> tuned;
  std::optional<qint64> new_per_day;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("desired_retention", r.desired_retention);
    v("day_start_offset_min", r.day_start_offset_min);
    v("parameters", r.parameters);
    v("tuned", r.tuned);
    v("new_per_day", r.new_per_day);
  }
};

struct Collection {
  qint64 server_time_ms = 0;
  Config config;
  QList<Deck> decks;
  QList<Card> cards;
  QList<Seed> seeds;
  std::optional<bool> can_fix;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("server_time_ms", r.server_time_ms);
    v("config", r.config);
    v("decks", r.decks);
    v("cards", r.cards);
    v("seeds", r.seeds);
    v("can_fix", r.can_fix);
  }
};

// A whole signed-out collection handed over to the account.
struct Upload {
  struct NotePayload {
    struct CardRef {
      QString id;
      qint64 ordinal = 0;
      std::optional<bool> suspended;

      template <class R, class V>
      static void members(R& r, V&& v) {
        v("id", r.id);
        v("ordinal", r.ordinal);
        v("suspended", r.suspended);
      }
    };

    QString id;
    QString deck_id;
    QString note_type;
    QString tags;
    QMap<QString, QString> fields;
    QList<CardRef> cards;
    std::optional<QString> media_id;
    std::optional<QList<Card::Shape>> shapes;

    template <class R, class V>
    static void members(R& r, V&& v) {
      v("id", r.id);
      v("deck_id", r.deck_id);
      v("note_type", r.note_type);
      v("tags", r.tags);
      v("fields", r.fields);
      v("cards", r.cards);
      v("media_id", r.media_id);
      v("shapes", r.shapes);
    }
  };

  QList<Deck> decks;
  QList<NotePayload> notes;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("decks", r.decks);
    v("notes", r.notes);
  }
};

struct UploadResult {
  qint64 decks = 0;
  qint64 notes = 0;
  qint64 cards = 0;
  std::optional<qint64> skipped;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("decks", r.decks);
    v("notes", r.notes);
    v("cards", r.cards);
    v("skipped", r.skipped);
  }
};

struct SyncResponse {
  qint64 accepted = 0;
  std::optional<qint64> rejected;
  // Ids of sent answers whose time lies ahead of the service's clock; they stay queued here.
  std::optional<QList<QString>> held;
  QList<Review> events;
  bool more = false;
  qint64 next_since_ms = 0;
  qint64 server_time_ms = 0;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("accepted", r.accepted);
    v("rejected", r.rejected);
    v("held", r.held);
    v("events", r.events);
    v("more", r.more);
    v("next_since_ms", r.next_since_ms);
    v("server_time_ms", r.server_time_ms);
  }
};

struct Pairing {
  QString device_id;
  QString token;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("device_id", r.device_id);
    v("token", r.token);
  }
};

struct SignUpStart {
  QString start_token;
  double min_seconds = 0;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("start_token", r.start_token);
    v("min_seconds", r.min_seconds);
  }
};

struct MediaUploadResult {
  QString id;
  std::optional<qint64> width;
  std::optional<qint64> height;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("id", r.id);
    v("width", r.width);
    v("height", r.height);
  }
};

struct ImportRecord {
  qint64 id = 0;
  QString filename;
  QString status;
  std::optional<QString> message;
  qint64 deck_count = 0;
  qint64 note_count = 0;
  qint64 card_count = 0;
  qint64 review_count = 0;
  qint64 seed_count = 0;
  qint64 matched_count = 0;
  QString created_at;

  bool operator==(const ImportRecord&) const = default;
  template <class R, class V>
  static void members(R& r, V&& v) {
    v("id", r.id);
    v("filename", r.filename);
    v("status", r.status);
    v("message", r.message);
    v("deck_count", r.deck_count);
    v("note_count", r.note_count);
    v("card_count", r.card_count);
    v("review_count", r.review_count);
    v("seed_count", r.seed_count);
    v("matched_count", r.matched_count);
    v("created_at", r.created_at);
  }
};

struct ImportsInfo {
  QString user_id;
  QList<ImportRecord> imports;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("user_id", r.user_id);
    v("imports", r.imports);
  }
};

struct AccountInfo {
  struct Device {
    QString id;
    QString name;
    QString platform;
    std::optional<qint64> last_synced_at_ms;
    bool this_device = false;

    template <class R, class V>
    static void members(R& r, V&& v) {
      v("id", r.id);
      v("name", r.name);
      v("platform", r.platform);
      v("last_synced_at_ms", r.last_synced_at_ms);
      v("this_device", r.this_device);
    }
  };

  QString email;
  std::optional<QString> name;
  QList<Device> devices;

  template <class R, class V>
  static void members(R& r, V&& v) {
    v("email", r.email);
    v("name", r.name);
    v("devices", r.devices);
  }
};

size_t qHash(const Review& review, size_t seed = 0);
size_t qHash(const Deck& deck, size_t seed = 0);
size_t qHash(const Card& card, size_t seed = 0);
size_t qHash(const Card::Shape& shape, size_t seed = 0);

}  // namespace tessalo::wire

namespace tessalo {
using AccountInfo = wire::AccountInfo;
}  // namespace tessalo
