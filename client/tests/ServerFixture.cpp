/*
 * Prepares each client test against a local test service: an account, a paired device whose token
 * the client's credentials carry, a staging folder, and server options with two 3-second
 * durations. Teardown checks that staging is empty and drops pooled connections.
 */
#include "ServerFixture.h"

#include "foundation/Network.h"

#include <QDir>
#include <QNetworkAccessManager>

namespace tessalo::test {

ServerTest::ServerTest() {
  service.addAccount(kEmail, kPassword, "Ada");
  token = service.addDevice(kEmail);
  server.use(credentials(token));
  QDir().mkpath(staging());
  Server::setOptions({std::chrono::milliseconds(3000), std::chrono::milliseconds(3000), staging()});
}

void ServerTest::TearDown() {
  EXPECT_TRUE(QDir(staging()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
      << "a staging file was left behind";
  // Idle keep-alive connections would hold the stand-in's workers until they time out.
  sharedNetwork().clearConnectionCache();
}

Server::Credentials ServerTest::credentials(const std::string& bearer) const {
  return {base(), qs(service.deviceId(bearer)), qs(bearer), QString::fromLatin1(kEmail)};
}

}  // namespace tessalo::test
