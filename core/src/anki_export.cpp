/*
 * Packs an export into an Anki package. A Writer builds the notes, cards and media list from the
 * source, and sqlite_writer writes them into the database file. A ZipWriter then adds members in
 * this order: the database as the collection member, each media file the media source can open,
 * and the media map naming them. Each member is fed by a Source callback that fills a buffer and
 * returns how many bytes it gave, zero at the end. Any failure ends the export with a sentence for
 * the user, and whatever was already written stays behind.
 */
#include "anki_export.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "anki_writer.h"
#include "sqlite_writer.h"
#include "zip_writer.h"

namespace tessalo::core::anki_export {
namespace {

Unexpected<Error> not_written(std::string_view cause) {
  return Unexpected(Error{"The export could not be written: " + std::string(cause)});
}

// Reads the first `length` bytes of the database file back, from its start.
ZipWriter::Source database_reader(std::FILE* database, std::uint64_t length) {
  // The first call rewinds, because sqlite_writer leaves the position where it stopped writing;
  // `remaining` then limits the reads to exactly `length` bytes.
  return [database, remaining = length,
          started = false](std::span<std::uint8_t> into) mutable -> Expected<std::size_t, std::string> {
    if (!started) {
      if (fseeko(database, 0, SEEK_SET) != 0) return Unexpected(std::string("could not read the collection back"));
      started = true;
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, into.size()));
    if (wanted == 0) return std::size_t{0};
    const std::size_t got = std::fread(into.data(), 1, wanted, database);
    // A short read is an error: the message gives errno's text when the stream reports an error,
    // and otherwise says the file ended before `length` bytes.
    if (got != wanted) {
      return Unexpected(std::string("could not read the collection back (") +
                        (std::ferror(database) ? std::strerror(errno) : "it ended early") + ")");
    }
    remaining -= got;
    return got;
  };
}

ZipWriter::Source stream_reader(MediaStream& stream) {
  return [&stream](std::span<std::uint8_t> into) { return stream.read(into); };
}

ZipWriter::Source text_reader(const std::string& text) {
  // `at` counts the bytes already handed out; `text` is held by reference, so it must outlive the
  // member's writing.
  return [&text, at = std::size_t{0}](std::span<std::uint8_t> into) mutable -> Expected<std::size_t, std::string> {
    const std::size_t count = std::min(into.size(), text.size() - at);
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), count, into.begin());
    at += count;
    return count;
  };
}

}  // namespace

Expected<AnkiExportSummary, Error> export_package(const Source& source, const std::optional<std::string>& deck_id,
                                                  MediaSource& media, File database, File archive) {
  if (deck_id && std::none_of(source.decks.begin(), source.decks.end(),
                              [&](const SourceDeck& deck) { return deck.id == *deck_id; })) {
    return Unexpected(Error{"That deck is not in this collection."});
  }

  Writer writer(source, deck_id);
  writer.write_notes(media);
  // The database is written from the file's start, whatever the stream's position was.
  if (fseeko(database.get(), 0, SEEK_SET) != 0) return not_written(std::strerror(errno));
  auto length = sqlite_writer::write(database.get(), writer.tables(), Writer::indexes());
  if (!length) return not_written(length.error().message);

  ZipWriter zip(archive.get());
  if (auto failed = zip.add(collection_member, ZipWriter::Method::deflate, database_reader(database.get(), *length))) {
    return not_written(*failed);
  }

  AnkiExportSummary summary;
  nlohmann::json media_map = nlohmann::json::object();
  const auto& entries = writer.media_files().entries();
  // Members are named by position in the media list, and a missing file still uses up its number:
  // with three entries and the second missing, the members are "0" and "2", the map lists those
  // two, and the summary counts 2 media and 1 missing.
  for (std::size_t position = 0; position < entries.size(); ++position) {
    const auto& [file_name, media_id] = entries[position];
    std::unique_ptr<MediaStream> stream = media.open(media_id);
    if (!stream) {
      ++summary.missing_media;
      continue;
    }
    const std::string member = std::to_string(position);
    if (auto failed = zip.add(member, ZipWriter::Method::stored, stream_reader(*stream))) return not_written(*failed);
    media_map[member] = file_name;
  }
  // Compact dump; invalid UTF-8 in a file name is replaced instead of making the dump throw.
  const std::string map_text = media_map.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (auto failed = zip.add(media_map_member, ZipWriter::Method::deflate, text_reader(map_text))) {
    return not_written(*failed);
  }
  if (auto failed = zip.finish()) return not_written(*failed);
  // The archive is closed here, not by its deleter, so that a failing close is reported; the
  // database file is closed by its deleter on return.
  if (std::fclose(archive.release()) != 0) return not_written(std::strerror(errno));

  summary.decks = writer.decks().selected().size();
  summary.notes = writer.notes_written();
  summary.cards = writer.cards_written();
  summary.reviews = writer.reviews_written();
  summary.media = media_map.size();
  return summary;
}

}  // namespace tessalo::core::anki_export
