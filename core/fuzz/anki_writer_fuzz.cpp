// Any export source document the reader accepts becomes rows without a crash or undefined
// behaviour, whatever its ids, times, ordinals and shapes, and the row ids of every table come out
// strictly increasing, as the database needs them.
#include "anki_writer.h"
#include "fuzz_input.h"

using namespace tessalo::core;

namespace {

// Media that exist for every id, so the picture paths and the sniffing run too.
class AnyMedia : public MediaSource {
  class Bytes : public MediaStream {
   public:
    Expected<std::size_t, std::string> read(std::span<std::uint8_t> into) override {
      if (done_ || into.empty()) return std::size_t{0};
      into[0] = 0xFF;
      done_ = true;
      return std::size_t{1};
    }

   private:
    bool done_ = false;
  };

 public:
  std::unique_ptr<MediaStream> open(std::string_view) override { return std::make_unique<Bytes>(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto source = Source::from_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!source) return 0;
  AnyMedia media;
  for (const bool by_deck : {false, true}) {
    if (by_deck && source->decks.empty()) break;
    anki_export::Writer writer(*source, by_deck ? std::optional(source->decks.front().id) : std::nullopt);
    writer.write_notes(media);
    for (const auto& table : writer.tables()) {
      if (!table.rowid_column) continue;
      for (std::size_t i = 1; i < table.rows.size(); ++i) fuzz::require(table.rows[i - 1].rowid < table.rows[i].rowid);
    }
  }
  return 0;
}
