#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "QtTestPrograms.h"

// The screens' QML module is linked statically; its plugin is imported once for every test.
Q_IMPORT_QML_PLUGIN(TessaloPlugin)

namespace tessalo::test {
namespace {

std::map<std::string, QtTestRun>& tests() {
  static std::map<std::string, QtTestRun> registered;
  return registered;
}

bool duplicate = false;

}  // namespace

bool registerQtTest(const char* name, QtTestRun run) {
  const bool added = tests().emplace(name, run).second;
  if (!added) {
    std::fprintf(stderr, "two Qt tests are named %s\n", name);
    duplicate = true;
  }
  return added;
}

}  // namespace tessalo::test

int main(int argc, char** argv) {
  using tessalo::test::tests;
  if (tessalo::test::duplicate) return 2;
  const auto found = argc > 1 ? tests().find(argv[1]) : tests().end();
  if (found == tests().end()) {
    std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:", argv[0]);
    for (const auto& [name, run] : tests()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  // The test sees the program's name and its own options, as if it were a program of its own.
  argv[1] = argv[0];
  int testArgc = argc - 1;
  return found->second(testArgc, argv + 1);
}
