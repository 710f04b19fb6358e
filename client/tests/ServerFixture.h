// Shared by the client tests: running a coroutine to its end, catching what it throws, and a
// fixture with a stand-in service, a paired client and a temporary folder that must be empty of
// staging files after every test.
#pragma once

#include "Await.h"
#include "RawPort.h"
#include "RowNames.h"
#include "service/Server.h"
#include "StandIn.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tessalo::test {

// The exception of type E the task ends with; anything else fails the test.
template <class E, class T>
E thrown(QCoro::Task<T> task) {
  try {
    await(std::move(task));
  } catch (const E& error) {
    return error;
  } catch (const std::exception& other) {
    throw std::runtime_error(std::string("a different error was thrown: ") + other.what());
  }
  throw std::runtime_error("no error was thrown");
}

inline QString qs(const std::string& text) { return QString::fromStdString(text); }

// One answer of the service and the failure it must give.
struct FailureCase {
  const char* name;
  int status;
  std::string body;
  Server::Failure::Kind kind;
  QString description;
};

inline void expectFailure(const Server::Failure& failure, const FailureCase& row) {
  EXPECT_EQ(failure.kind(), row.kind);
  EXPECT_EQ(failure.description(), row.description);
}

class ServerTest : public ::testing::Test {
 protected:
  static constexpr const char* kEmail = "ada@example.com";
  static constexpr const char* kPassword = "correct horse";

  ServerTest();
  void TearDown() override;

  Server::Credentials credentials(const std::string& token) const;
  QUrl base() const { return QUrl(qs(service.baseUrl())); }
  QString staging() const { return temp.filePath(QStringLiteral("staging")); }

  testing::StandIn service;
  QTemporaryDir temp;
  std::string token;
  Server server;
};

}  // namespace tessalo::test
