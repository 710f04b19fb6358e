// tessalo-update-sign: plays the update publisher for walks and by hand, with a key made on the
// spot (never a committed one).
//   tessalo-update-sign key KEYFILE            makes a key; KEYFILE gets the private seed (base64),
//                                              standard output the public key (base64)
//   tessalo-update-sign feed KEYFILE ITEMS OUT signs the items JSON text in ITEMS into feed OUT
//   tessalo-update-sign file KEYFILE FILE      prints FILE's signature (base64)
#include "UpdateKit.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file) throw std::runtime_error("cannot write " + path);
}

tessalo::testing::UpdateKey keyFrom(const std::string& path) {
  tessalo::testing::UpdateKey key;
  std::string text = readAll(path);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  key.seed = tessalo::testing::unbase64(text);
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessalo::testing;
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "key" && argc == 3) {
      const UpdateKey key = UpdateKey::make();
      writeAll(argv[2], base64(key.seed) + "\n");
      std::cout << base64(key.publicKey) << "\n";
      return 0;
    }
    if (command == "feed" && argc == 5) {
      writeAll(argv[4], keyFrom(argv[2]).feed(readAll(argv[3])));
      return 0;
    }
    if (command == "file" && argc == 4) {
      std::cout << base64(keyFrom(argv[2]).sign(readAll(argv[3]))) << "\n";
      return 0;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tessalo-update-sign: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: %s key KEYFILE | feed KEYFILE ITEMS OUT | file KEYFILE FILE\n", argv[0]);
  return 2;
}
