// The plain records the AnkiPackage object and the free functions return, with the engine-side
// names the export layer checks against the interface table. The export summary is the package
// writer's own record (anki_export.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessalo::core::api {

struct AnkiPlan {
  std::uint64_t decks = 0;
  std::uint64_t notes_total = 0;
  std::uint64_t cards_total = 0;
  std::uint64_t notes_kept = 0;
  std::uint64_t cards_kept = 0;
  std::uint64_t notes_matched = 0;
  std::uint64_t reviews = 0;
  std::uint64_t seeds = 0;
  bool history = false;
  friend bool operator==(const AnkiPlan&, const AnkiPlan&) = default;
};

struct AnkiPreview {
  std::string format;
  std::int64_t schema_version = 0;
  std::vector<std::string> decks;
  std::uint64_t notes = 0;
  std::uint64_t cards = 0;
  std::uint64_t reviews = 0;
  std::uint64_t seeds = 0;
  bool history = false;
  std::uint64_t media_files = 0;
  bool media_unreadable = false;
  friend bool operator==(const AnkiPreview&, const AnkiPreview&) = default;
};

struct ClozeText {
  std::string question;
  std::string answer;
  bool present = false;
  friend bool operator==(const ClozeText&, const ClozeText&) = default;
};

struct TextRun {
  std::string text;
  bool bold = false;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct GuideRow {
  std::string symbol;
  std::optional<std::string> sounds_like;
  std::optional<std::string> example;
  bool mark = false;
  friend bool operator==(const GuideRow&, const GuideRow&) = default;
};

struct PronunciationGuide {
  std::string language;
  std::vector<GuideRow> rows;
  friend bool operator==(const PronunciationGuide&, const PronunciationGuide&) = default;
};

}  // namespace tessalo::core::api
