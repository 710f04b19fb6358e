// tessalo-standin: the stand-in web service as a program, for trying the application by hand.
//   tessalo-standin [--port N] [--prefix /path] [--account EMAIL PASSWORD]
// Serves on 127.0.0.1 until interrupted; the account (default demo@example.com / demo) starts
// with one deck of two cards and may fix note fields.
#include "StandIn.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  tessalo::testing::StandIn::Options options;
  std::string email = "demo@example.com";
  std::string password = "demo";
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--port" && i + 1 < argc) {
      options.port = std::stoi(argv[++i]);
    } else if (flag == "--prefix" && i + 1 < argc) {
      options.prefix = argv[++i];
    } else if (flag == "--account" && i + 2 < argc) {
      email = argv[++i];
      password = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--prefix /path] [--account EMAIL PASSWORD]\n", argv[0]);
      return 2;
    }
  }

  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the server's threads start

  tessalo::testing::StandIn service(options);
  service.addAccount(email, password, "Demo");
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

  std::printf("Serving %s (account %s). Ctrl+C stops.\n", service.baseUrl().c_str(), email.c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}
