// Independent readers for the packages the engine writes: the unzip tool, Python's zipfile
// module and the sqlite3 command-line shell, run as child processes. TESSALO_PYTHON names the
// interpreter (cmake/TessaloPython.cmake).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace tessalo::core::testing_tools {

// A fresh, empty folder under the temporary folder, named after this process and the running
// test; the caller removes it.
inline std::filesystem::path fresh_test_folder(const std::string& prefix) {
  const auto folder =
      std::filesystem::temp_directory_path() /
      (prefix + "-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

struct CommandResult {
  int status = -1;
  std::string output;
};

inline CommandResult run(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), got);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A path or text as one single-quoted shell word.
inline std::string shell_word(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Python's view of a ZIP archive: {"bad": the first member whose CRC fails or null, "members":
// [[name, method, [y, m, d, H, M, S], size, flags, extra length], ...], "contents": {name: the
// member's bytes in lower-case hex}} (the collection's bytes left out).
inline nlohmann::json python_zip_listing(const std::filesystem::path& archive) {
  static const std::string script =
      "import json, sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "members = [[i.filename, i.compress_type, list(i.date_time), i.file_size, i.flag_bits, len(i.extra)]\n"
      "           for i in z.infolist()]\n"
      "contents = {i.filename: z.read(i).hex() for i in z.infolist() if i.filename != 'collection.anki2'}\n"
      "print(json.dumps({'bad': z.testzip(), 'members': members, 'contents': contents}))\n";
  const CommandResult result =
      run(shell_word(TESSALO_PYTHON) + " -c " + shell_word(script) + " " + shell_word(archive.string()));
  if (result.status != 0) return nullptr;
  return nlohmann::json::parse(result.output);
}

inline bool unzip_test_passes(const std::filesystem::path& archive) {
  return run("unzip -tq " + shell_word(archive.string()) + " >/dev/null 2>&1").status == 0;
}

inline bool unzip_member(const std::filesystem::path& archive, const std::string& member,
                         const std::filesystem::path& out) {
  return run("unzip -p " + shell_word(archive.string()) + " " + shell_word(member) + " > " + shell_word(out.string()))
             .status == 0;
}

// The rows of a query run by the sqlite3 shell, as JSON objects; an empty list for no rows.
inline nlohmann::json sqlite_rows(const std::filesystem::path& database, const std::string& sql) {
  const CommandResult result =
      run("sqlite3 -readonly -json " + shell_word(database.string()) + " " + shell_word(sql) + " 2>&1");
  if (result.status != 0) return {{"error", result.output}};
  if (result.output.find_first_not_of(" \n") == std::string::npos) return nlohmann::json::array();
  return nlohmann::json::parse(result.output);
}

}  // namespace tessalo::core::testing_tools
