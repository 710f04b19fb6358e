// A picture host on 127.0.0.1 for the tests of picture downloads, and the digest that names a
// picture.
#pragma once

#include <QCryptographicHash>
#include <QUrl>

#include <httplib.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace tessalo::test {

inline QString digest(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A picture host on 127.0.0.1: serves the bodies it is given under /media/<name>, and counts and
// keeps the headers of what it was asked.
class PictureHost {
 public:
  PictureHost() {
    server_.Get(R"(/media/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      ++requests;
      sawCredentials = sawCredentials || request.has_header("Authorization") || request.has_header("Cookie");
      const auto found = bodies.find(request.matches[1]);
      if (found == bodies.end()) {
        response.status = 404;
        return;
      }
      response.set_content(found->second, "image/png");
    });
    server_.Get(R"(/moved/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      ++requests;
      response.set_redirect(redirectTo + std::string(request.matches[1]));
    });
    server_.set_keep_alive_max_count(1);  // close after each answer, so stopping does not wait
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~PictureHost() {
    server_.stop();
    thread_.join();
  }

  QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)); }

  std::map<std::string, std::string> bodies;
  std::string redirectTo;
  std::atomic<int> requests{0};
  std::atomic<bool> sawCredentials{false};

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace tessalo::test
