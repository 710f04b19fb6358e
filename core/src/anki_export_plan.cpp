/*
 * Plans the decks and media file names of an Anki export. DeckPlan selects the requested deck and
 * its descendants (or every deck) and adds the ancestors needed to name them. It gives each deck a
 * numeric id from a SHA-1 hash, stepped past collisions, and a name joined with "::". MediaFiles
 * keeps each media id's content type, sniffing it from the file's leading bytes when the source
 * has none. It hands out file names cleaned by safe_media_name and kept distinct between media
 * ids.
 */
#include "anki_export_plan.h"

#include <algorithm>
#include <array>
#include <deque>
#include <set>

#include "digest.h"
#include "unicode.h"

namespace tessalo::core {
namespace {

constexpr std::int64_t default_deck_id = 1;
constexpr std::int64_t deck_id_base = 1'500'000'000'000;
constexpr std::int64_t deck_id_span = 900'000'000'000;
constexpr std::size_t sniff_length = 16;

// The first `count` characters (code points) of UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    // Only lead bytes are counted; the loop stops at the lead byte after `count` of them. With
    // "héllo" and 2, it stops at the first "l" and gives "hé". A count of 0 gives the empty view.
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && count-- == 0) break;
  }
  return text.substr(0, end);
}

// What follows the last "/" once trailing ones are gone; a name of only "/" stays "/".
std::string_view last_path_part(std::string_view name) {
  std::size_t end = name.find_last_not_of('/');
  // "a/b//" gives "b", "///" gives "/", and "" stays "".
  if (end == std::string_view::npos) return name.empty() ? name : name.substr(0, 1);
  name = name.substr(0, end + 1);
  std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

}  // namespace

std::int64_t anki_deck_id_candidate(std::string_view source_deck_id) {
  const std::string hex = hex_lower(sha1(source_deck_id));
  // Nine hex digits are 36 bits, at most 68,719,476,735, so the candidate lies from
  // 1,500,000,000,000 to 1,500,068,719,476,735; the digits "000000010" give 1,500,000,000,016.
  const std::int64_t h = std::stoll(hex.substr(0, 9), nullptr, 16);
  return h % deck_id_span + deck_id_base;
}

DeckPlan::DeckPlan(const Source& source, const std::optional<std::string>& deck_id) {
  std::unordered_map<std::string_view, const SourceDeck*> by_id;
  // For a repeated deck id, the first deck keeps the entry.
  for (const SourceDeck& deck : source.decks) by_id.try_emplace(deck.id, &deck);

  // The selection: a breadth-first walk down the parent links, each deck once, so a cycle in
  // the links ends the walk.
  if (deck_id) {
    // The requested deck comes first in `selected_`, followed by its children level by level; each
    // id taken from the queue scans every deck for children.
    std::deque<std::string> queue{*deck_id};
    while (!queue.empty()) {
      std::string id = std::move(queue.front());
      queue.pop_front();
      if (!selected_set_.insert(id).second) continue;
      for (const SourceDeck& deck : source.decks) {
        if (deck.parent_id == id) queue.push_back(deck.id);
      }
      selected_.push_back(std::move(id));
    }
  } else {
    for (const SourceDeck& deck : source.decks) {
      if (selected_set_.insert(deck.id).second) selected_.push_back(deck.id);
    }
  }

  // A deck and its ancestors, deck first; a repeated id ends the chain.
  auto chain_of = [&](std::string_view id) {
    std::vector<const SourceDeck*> chain;
    // parent_id is followed only after the break below has seen it present; an id missing from
    // by_id ends the chain, so an unknown id gives an empty chain.
    for (auto found = by_id.find(id); found != by_id.end(); found = by_id.find(*found->second->parent_id)) {
      if (std::find(chain.begin(), chain.end(), found->second) != chain.end()) break;
      chain.push_back(found->second);
      if (!found->second->parent_id) break;
    }
    return chain;
  };

  std::vector<std::string_view> planned;
  std::unordered_set<std::string_view> seen;
  // Each ancestor is listed after the first selected deck that reaches it, and each deck only
  // once; ancestors outside the selection are here only to name the selected decks.
  for (const std::string& id : selected_) {
    for (const SourceDeck* deck : chain_of(id)) {
      if (seen.insert(deck->id).second) planned.push_back(deck->id);
    }
  }

  // Id 1 is reserved from the start. A taken candidate moves up by one until it is free, so the
  // order of `planned` decides which of two colliding decks keeps its hash.
  std::set<std::int64_t> taken{default_deck_id};
  for (std::string_view id : planned) {
    std::int64_t anki_id = anki_deck_id_candidate(id);
    while (!taken.insert(anki_id).second) ++anki_id;
    std::string name;
    auto chain = chain_of(id);
    // The chain runs deck first, so it is read backwards: a deck "Verbs" under "Spanish" is named
    // "Spanish::Verbs".
    for (auto deck = chain.rbegin(); deck != chain.rend(); ++deck) {
      if (!name.empty()) name += "::";
      name += (*deck)->name;
    }
    decks_.emplace_back(std::string(id), AnkiDeck{std::move(name), anki_id});
  }
}

bool DeckPlan::is_selected(std::string_view source_deck_id) const {
  return selected_set_.contains(std::string(source_deck_id));
}

const AnkiDeck* DeckPlan::find(std::string_view source_deck_id) const {
  // A linear scan over the planned decks, selected or ancestor; any other id gives nullptr.
  for (const auto& [id, deck] : decks_) {
    if (id == source_deck_id) return &deck;
  }
  return nullptr;
}

std::string sniff_content_type(MediaSource& media, std::string_view media_id) {
  std::unique_ptr<MediaStream> stream = media.open(media_id);
  if (!stream) return "";
  std::array<std::uint8_t, sniff_length> buffer{};
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    auto read = stream->read(std::span(buffer).subspan(filled));
    if (!read || *read == 0) break;
    // The min keeps `filled` within the buffer even if a stream reports more bytes than it was
    // given room for.
    filled += std::min(*read, buffer.size() - filled);
  }
  const std::span<const std::uint8_t> head(buffer.data(), filled);
  if (starts_with_bytes(head, "\x89PNG")) return "image/png";
  if (starts_with_bytes(head, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with_bytes(head, "GIF8")) return "image/gif";
  // WebP needs twelve bytes: one tag at offset 0 and another at offset 8.
  if (filled >= 12 && starts_with_bytes(head, "RIFF") && starts_with_bytes(head.subspan(8), "WEBP")) {
    return "image/webp";
  }
  // A stream that cannot be opened or has no known signature gives the empty type.
  return "";
}

std::string_view extension_for(std::string_view content_type) {
  static constexpr std::pair<std::string_view, std::string_view> known[] = {
      {"image/png", ".png"},   {"image/jpeg", ".jpg"}, {"image/gif", ".gif"}, {"image/webp", ".webp"},
      {"audio/mpeg", ".mp3"}, {"audio/mp4", ".m4a"},  {"audio/ogg", ".ogg"},
  };
  // Parameters after ';' and surrounding white space are ignored; any unlisted type, the empty one
  // included, falls back to ".png".
  const std::string_view essence = trim_white_space(content_type.substr(0, content_type.find(';')));
  for (const auto& [type, extension] : known) {
    if (type == essence) return extension;
  }
  return ".png";
}

// The importing application writes media files under these names, so a name must not reach
// outside its media folder, hide itself or carry bytes a file system or a terminal would choke on.
std::string safe_media_name(std::string_view name) {
  std::string plain;
  plain.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) continue;
    // C1 controls, U+0080 to U+009F, are 0xC2 0x80..0x9F in UTF-8.
    if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(name[i + 1]) >= 0x80) {
      ++i;
      continue;
    }
    // Backslashes become separators, so the last-part step below drops a Windows-style directory
    // too.
    plain += byte == '\\' ? '/' : static_cast<char>(byte);
  }
  std::string_view part = last_path_part(plain);
  std::string safe;
  for (char c : part) {
    if (c == '/') continue;
    // Leading dots and runs of dots are dropped: `..\x\..pic..png` becomes "pic.png". A name made
    // only of dots or slashes ends empty, and callers then fall back to another name.
    if (c == '.' && (safe.empty() || safe.back() == '.')) continue;
    safe += c;
  }
  return safe;
}

MediaFiles::MediaFiles(const Source& source) {
  // For a repeated media id, the first entry keeps its type, which may be absent until sniffed.
  for (const SourceMedia& media : source.media) types_.try_emplace(media.id, media.content_type);
}

std::string_view MediaFiles::content_type(const std::string& media_id, MediaSource& media) {
  std::optional<std::string>& type = types_.at(media_id);
  // The sniff runs at most once per id; an empty result is cached too.
  if (!type) type = sniff_content_type(media, media_id);
  return *type;
}

std::optional<std::string> MediaFiles::file_name(std::string_view media_id, std::optional<std::string_view> own_name,
                                                 MediaSource& media) {
  const std::string id(media_id);
  // Unknown ids get neither a name nor an entry.
  if (!types_.contains(id)) return std::nullopt;
  const std::string id_prefix = "tessalo-" + std::string(first_characters(id, 16));

  std::string name = own_name ? safe_media_name(trim_white_space(*own_name)) : std::string();
  if (name.empty()) name = safe_media_name(id_prefix + std::string(extension_for(content_type(id, media))));
  // The bare "tessalo" name is used only when the id-based name cleans to nothing.
  if (name.empty()) name = "tessalo" + std::string(extension_for(content_type(id, media)));

  auto holder = [&](const std::string& file) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == file; });
  };
  // A name another media id already travels under is prefixed with this id; should that be
  // taken by yet another id too, a counter keeps the two files apart.
  if (auto clash = holder(name); clash != entries_.end() && clash->second != id) {
    const std::string base = name;
    name = safe_media_name(id_prefix + "-" + base);
    // Say "pic.png" is held by id B and id A asks for it: A gets "tessalo-", A's first 16
    // characters, "-pic.png"; if that is held by another id too, the counter inserts 2, 3 and so
    // on before the base.
    for (int n = 2; holder(name) != entries_.end() && holder(name)->second != id; ++n) {
      name = safe_media_name(id_prefix + "-" + std::to_string(n) + "-" + base);
    }
  }
  // An id that already holds this name is not added again, but the same id asked for under another
  // name gets a second entry.
  if (holder(name) == entries_.end()) entries_.emplace_back(name, id);
  return name;
}

}  // namespace tessalo::core
