// Peak resident memory of opening a large Anki package for import, against the size of the
// collection inside it. The package (3,000,000 answers over 100,000 notes and cards, made by the
// real sqlite3) is generated once into the temporary folder and reused.
//
// usage: tessalo_import_memory_bench [answers]     (default 3000000)
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "anki_package.h"
#include "large_package.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t cards = 100'000;

std::uint64_t collection_size(const fs::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  zip_stat_t stat;
  zip_stat(archive, "collection.anki2", 0, &stat);
  zip_discard(archive);
  return stat.size;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
std::uint64_t status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1));
  }
  return 0;
}

// Sets the peak resident size back to the current one.
bool reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t answers = argc > 1 ? std::atoll(argv[1]) : 3'000'000;
  const fs::path path = tessalo::bench::package(cards, answers);
  const double mib = 1024.0 * 1024.0;
  const double collection = static_cast<double>(collection_size(path)) / mib;

  if (!reset_peak()) std::fprintf(stderr, "cannot reset the peak resident size; the figure includes the set-up\n");
  const double before = static_cast<double>(status_kib("VmRSS")) / 1024.0;
  const auto start = std::chrono::steady_clock::now();
  auto opened = tessalo::core::AnkiPackage::open(path.string(), fs::temp_directory_path().string());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!opened) {
    std::fprintf(stderr, "open failed: %s\n", opened.error().text.c_str());
    return 1;
  }
  const double peak = static_cast<double>(status_kib("VmHWM")) / 1024.0 - before;
  const double held = static_cast<double>(status_kib("VmRSS")) / 1024.0 - before;
  const auto preview = (*opened)->preview();
  std::printf("import memory: %llu answers, collection %.1f MiB; peak %.1f MiB above the start (%.2fx the "
              "collection), %.1f MiB held after opening; %.2f s\n",
              static_cast<unsigned long long>(preview.reviews), collection, peak, peak / collection, held,
              seconds);
  return 0;
}
