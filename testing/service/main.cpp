// tessalo-standin: the stand-in web service as a program, for trying the application by hand and
// for walks.
//   tessalo-standin [--port N] [--prefix /path] [--account EMAIL PASSWORD] [--collection FILE] [--log FILE]
//                   [--times FILE] [--updates DIR] [--recording NAME FILE]... [--import-deck NAME]
// Serves on 127.0.0.1 until interrupted. The account (default demo@example.com / demo) starts with
// one deck of two cards and may fix note fields, or with the collection in FILE: the service's
// collection members ("config", "decks", "cards", "seeds", "can_fix"), its answers as "events"
// (tessalo-shots --write-fixture F --collection FILE writes one) and, optionally, the fields of
// fixable notes as "notes" (note id -> field key -> text). --log appends each request's
// method and target to FILE as it arrives; --times appends the same with its arrival time in
// seconds since 1970 in front. --updates serves the files of DIR under "/updates/".
// --recording serves FILE's bytes at "audio/NAME". --import-deck NAME makes every upload's import
// read twice and then finish, adding a deck NAME of two cards to the account.
#include "StandIn.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

void demoCollection(tessalo::testing::StandIn& service, const std::string& email) {
  const std::string deck = "0b7c3a52-6a70-4d1e-9a57-0d2f1c9e4a01";
  service.setCollection(email, {
      {"decks", {{{"id", deck}, {"name", "Spanish"}, {"language", "es"}}}},
      {"cards",
       {{{"id", "5f0e7c1a-3a41-4c55-8f4e-1b2a6c7d8e01"}, {"deck_id", deck}, {"ordinal", 1},
         {"note_type", "basic"}, {"tags", ""}, {"front", "el perro"}, {"back", "the dog"},
         {"note_id", "note-1"}},
        {{"id", "5f0e7c1a-3a41-4c55-8f4e-1b2a6c7d8e02"}, {"deck_id", deck}, {"ordinal", 1},
         {"note_type", "cloze"}, {"tags", ""}, {"text", "{{c1::Madrid}} is the capital."},
         {"note_id", "note-2"}}}},
      {"can_fix", true}});
  service.setNoteFields(email, "note-1", {{"front", "el perro"}, {"back", "the dog"}});
  service.setNoteFields(email, "note-2", {{"text", "{{c1::Madrid}} is the capital."}});
}

// The collection file as the account's collection and answers; false when it cannot be read.
bool fileCollection(tessalo::testing::StandIn& service, const std::string& email, const std::string& path) {
  std::ifstream file(path);
  auto collection = nlohmann::json::parse(file, nullptr, false);
  if (!file || collection.is_discarded() || !collection.is_object()) {
    std::fprintf(stderr, "%s: not a collection file\n", path.c_str());
    return false;
  }
  const nlohmann::json events = collection.value("events", nlohmann::json::array());
  const nlohmann::json notes = collection.value("notes", nlohmann::json::object());
  collection.erase("events");
  collection.erase("notes");
  service.setCollection(email, collection);
  for (const auto& [note, fields] : notes.items()) {
    if (fields.is_object()) service.setNoteFields(email, note, fields.get<std::map<std::string, std::string>>());
  }
  service.addEvents(email, events);
  return true;
}

// Every upload reads twice, then is done and brings a deck of two cards.
tessalo::testing::StandIn::ImportScript importAdding(const std::string& deckName) {
  const std::string deck = "3c1d2e4f-5a6b-4c7d-8e9f-0a1b2c3d4e70";
  tessalo::testing::StandIn::ImportScript script;
  script.counts = {{"deck_count", 1}, {"note_count", 2}, {"card_count", 2},
                   {"review_count", 0}, {"seed_count", 0}, {"matched_count", 0}};
  nlohmann::json cards = nlohmann::json::array();
  for (int ordinal = 1; ordinal <= 2; ++ordinal) {
    cards.push_back({{"id", "3c1d2e4f-5a6b-4c7d-8e9f-0a1b2c3d4e7" + std::to_string(ordinal)},
                     {"deck_id", deck}, {"ordinal", 1}, {"note_type", "basic"}, {"tags", ""},
                     {"front", ordinal == 1 ? "la casa" : "el libro"},
                     {"back", ordinal == 1 ? "the house" : "the book"}});
  }
  script.adds = {{"decks", {{{"id", deck}, {"name", deckName}}}}, {"cards", cards}};
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  tessalo::testing::StandIn::Options options;
  std::string email = "demo@example.com";
  std::string password = "demo";
  std::string collectionFile;
  std::vector<std::pair<std::string, std::string>> recordings;
  std::string importDeck;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--port" && i + 1 < argc) {
      options.port = std::stoi(argv[++i]);
    } else if (flag == "--prefix" && i + 1 < argc) {
      options.prefix = argv[++i];
    } else if (flag == "--account" && i + 2 < argc) {
      email = argv[++i];
      password = argv[++i];
    } else if (flag == "--collection" && i + 1 < argc) {
      collectionFile = argv[++i];
    } else if (flag == "--log" && i + 1 < argc) {
      options.logFile = argv[++i];
    } else if (flag == "--times" && i + 1 < argc) {
      options.timesFile = argv[++i];
    } else if (flag == "--updates" && i + 1 < argc) {
      options.updatesDir = argv[++i];
    } else if (flag == "--recording" && i + 2 < argc) {
      recordings.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (flag == "--import-deck" && i + 1 < argc) {
      importDeck = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--port N] [--prefix /path] [--account EMAIL PASSWORD] [--collection FILE] "
                   "[--log FILE] [--times FILE] [--updates DIR] [--recording NAME FILE]... [--import-deck NAME]\n",
                   argv[0]);
      return 2;
    }
  }

  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the server's threads start

  std::unique_ptr<tessalo::testing::StandIn> started;
  try {
    started = std::make_unique<tessalo::testing::StandIn>(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  auto& service = *started;
  service.addAccount(email, password, "Demo");
  if (collectionFile.empty()) {
    demoCollection(service, email);
  } else if (!fileCollection(service, email, collectionFile)) {
    return 1;
  }

  for (const auto& [name, path] : recordings) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
      return 1;
    }
    service.setRecording(name, std::string(std::istreambuf_iterator<char>(file), {}));
  }

  if (!importDeck.empty()) service.scriptImports(importAdding(importDeck));

  std::printf("Serving %s (account %s). Ctrl+C stops.\n", service.baseUrl().c_str(), email.c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}
