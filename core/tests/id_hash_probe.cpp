// Prints the hash of a few fixed ids, one a line, as this process places them; a test runs it
// twice and compares.
#include <cstdio>
#include <functional>

#include "uuid.h"

int main() {
  using tessalo::core::Uuid;
  for (const char* text : {"00000000-0000-0000-0000-000000000001", "6ba7b810-9dad-11d1-80b4-00c04fd430c8",
                           "ffffffff-ffff-ffff-ffff-ffffffffffff"}) {
    std::printf("%016zx\n", std::hash<Uuid>{}(*Uuid::parse(text)));
  }
}
