// The client tests run inside a QCoreApplication so that requests have an event loop.
#include <QCoreApplication>
#include <QNetworkProxy>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  // The stand-in is on 127.0.0.1: a proxy from the environment must not come between.
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  return RUN_ALL_TESTS();
}
