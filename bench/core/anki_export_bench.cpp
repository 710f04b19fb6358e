// Exporting a large collection as an Anki package: 20,000 notes (basic, reversed, cloze and
// picture notes), 30,000 cards, 150,000 reviews and 200 pictures, into files in the temporary
// folder. Reports the package's size and the counts written.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "anki_export.h"

namespace tessalo::core {
namespace anki_export_bench {

// Serves pictures from memory, so the 200 media entries need no files on disk: every stream yields
// 50,000 bytes of 0x42.
class Pictures : public MediaSource {
  class Stream : public MediaStream {
   public:
    // Gives at most the room offered, then 0 once the bytes run out; for example, with a
    // 32,768-byte buffer the reads give 32,768, then 17,232, then 0.
    Expected<std::size_t, std::string> read(std::span<std::uint8_t> into) override {
      const std::size_t count = std::min(into.size(), left_);
      std::fill_n(into.begin(), count, std::uint8_t{0x42});
      left_ -= count;
      return count;
    }

   private:
    std::size_t left_ = 50'000;
  };

 public:
  // The name is ignored and each open starts a full stream, so a picture opened twice is read in
  // full twice.
  std::unique_ptr<MediaStream> open(std::string_view) override { return std::make_unique<Stream>(); }
};

Source large_collection() {
  // The fixed seed builds the same collection on every run.
  std::mt19937_64 random(11);
  Source source;
  source.now_ms = 1'700'000'000'000;
  for (int d = 0; d < 40; ++d) {
    // Decks 0 to 3 are top level; each later deck sits under deck d % 4, so deck-9 sits under
    // deck-1.
    source.decks.push_back({"deck-" + std::to_string(d), "Deck " + std::to_string(d),
                            d < 4 ? std::nullopt : std::optional("deck-" + std::to_string(d % 4))});
  }
  for (int m = 0; m < 200; ++m) source.media.push_back({"media-" + std::to_string(m), "image/png"});
  std::int64_t at = 1'650'000'000'000;
  for (int n = 0; n < 20'000; ++n) {
    SourceNote note;
    note.id = "note-" + std::to_string(n);
    note.deck_id = "deck-" + std::to_string(random() % 40);
    note.created_ms = 1'600'000'000'000 + n * 1000;
    // Kinds cycle through basic, reversed basic, cloze and picture notes, 5,000 notes each.
    const int kind = n % 4;
    note.note_type = kind == 2 ? "cloze" : kind == 3 ? "image_occlusion" : "basic";
    note.reversed = kind == 1;
    note.tags = "vocab level" + std::to_string(n % 7);
    if (kind == 2) {
      note.fields = {{"text", "The **{{c1::capital}}** of {{c2::France}} is Paris."}, {"extra", "geography"}};
    } else {
      note.fields = {{"front", "word " + std::to_string(n)}, {"back", "meaning\nof **word** " + std::to_string(n)}};
    }
    if (kind == 3) {
      // Each picture is shared by 25 picture notes, since 5,000 of them cycle through 200
      // pictures.
      note.media_id = "media-" + std::to_string(n % 200);
      note.shapes = {{1, 0.1, 0.1, 0.2, 0.2}, {2, 0.5, 0.5, 0.2, 0.2}};
    }
    // Only basic notes have one card: 5,000 + 15,000 × 2 gives 35,000 cards, and five answers each
    // give 175,000 reviews.
    const int cards = kind == 0 ? 1 : 2;
    for (int c = 0; c < cards; ++c) {
      const std::string card_id = note.id + "-" + std::to_string(c);
      source.cards.push_back(
          {card_id, note.id, note.deck_id, kind == 1 ? c : c + 1, false, note.created_ms, std::nullopt});
      for (int r = 0; r < 5; ++r) {
        // One clock runs across all cards, 37 seconds per answer, so answer times rise in creation
        // order.
        at += 37'000;
        source.reviews.push_back(
            {card_id + "-r" + std::to_string(r), card_id, at, 1 + static_cast<int>(random() % 4), 4'000});
      }
    }
    source.notes.push_back(std::move(note));
  }
  return source;
}

void BM_ExportLargeCollection(benchmark::State& state) {
  const Source source = large_collection();
  // The process id in the folder name keeps runs at the same time from sharing files.
  const auto folder = std::filesystem::temp_directory_path() / ("tessalo-export-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  AnkiExportSummary summary;
  for (auto _ : state) {
    Pictures pictures;
    anki_export::File database(std::fopen((folder / "c.anki2").c_str(), "w+b"));
    anki_export::File archive(std::fopen((folder / "c.apkg").c_str(), "w+b"));
    auto written = anki_export::export_package(source, std::nullopt, pictures, std::move(database), std::move(archive));
    if (!written) {
      state.SkipWithError(written.error().message.c_str());
      break;
    }
    summary = *written;
  }
  // The sizes come from the last iteration's files, in MiB.
  state.counters["package_MiB"] = static_cast<double>(std::filesystem::file_size(folder / "c.apkg")) / (1 << 20);
  state.counters["database_MiB"] = static_cast<double>(std::filesystem::file_size(folder / "c.anki2")) / (1 << 20);
  state.counters["notes"] = static_cast<double>(summary.notes);
  state.counters["cards"] = static_cast<double>(summary.cards);
  state.counters["reviews"] = static_cast<double>(summary.reviews);
  state.counters["media"] = static_cast<double>(summary.media);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportLargeCollection)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace anki_export_bench
}  // namespace tessalo::core
