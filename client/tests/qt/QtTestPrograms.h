// The Qt tests of the screens build into one program, and each file's test is a program inside
// it, chosen by the first argument (`tessalo_views_tests icons -v2`). One program links the
// client once where forty linked it each, and its sources compile in batches.
#pragma once

#include <QGuiApplication>
#include <QtTest>

namespace tessalo::test {

// argc and argv as the program had them, without the test's name. The Qt application built on
// them keeps argc by reference, so it lives as long as the run.
using QtTestRun = int (*)(int& argc, char** argv);

// Adds a test under its name; false when the name is taken, which fails the program at start.
bool registerQtTest(const char* name, QtTestRun run);

}  // namespace tessalo::test

// TESSALO_QT_TEST("icons", IconsTest): runs IconsTest in a QGuiApplication, as QTEST_MAIN does, but
// without QTEST_SET_MAIN_SOURCE_PATH: no test finds its data through QFINDTESTDATA
// (testing/paths/build_paths.h names the folders), and the build folder it names would put an
// absolute path into every batch, so that a clone in another folder missed the compiler cache.
#define TESSALO_QT_TEST(name, TestObject) TESSALO_QT_TEST_IN(name, TestObject, QGuiApplication)
// The same in a QCoreApplication, as QTEST_GUILESS_MAIN does.
#define TESSALO_QT_TEST_GUILESS(name, TestObject) TESSALO_QT_TEST_IN(name, TestObject, QCoreApplication)
// A test with its own run function, for one that needs its own application or several objects.
#define TESSALO_QT_TEST_RUN(name, run) \
  namespace { \
  [[maybe_unused]] const bool registered_##run = tessalo::test::registerQtTest(name, run); \
  }

#define TESSALO_QT_TEST_IN(name, TestObject, Application) \
  namespace { \
  int run##TestObject(int& argc, char** argv) { \
    Application application(argc, argv); \
    application.setAttribute(Qt::AA_Use96Dpi, true); \
    TestObject test; \
    return QTest::qExec(&test, argc, argv); \
  } \
  } \
  TESSALO_QT_TEST_RUN(name, run##TestObject)
