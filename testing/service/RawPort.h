// A listening socket on 127.0.0.1 that does not speak HTTP properly, for what a real web server
// will not do on request: close a connection without any answer, or take one request whole,
// keep its exact bytes and answer with canned bytes. Serves one connection at a time on a
// background thread until destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tessalo::testing {

class RawPort {
 public:
  enum class Behaviour { closeAtOnce, answer };

  explicit RawPort(Behaviour behaviour, std::string answer = {});
  ~RawPort();
  RawPort(const RawPort&) = delete;
  RawPort& operator=(const RawPort&) = delete;

  int port() const;
  std::string baseUrl() const;  // "http://127.0.0.1:<port>"
  // Every request received in full (head and body, as sent).
  std::vector<std::string> received() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tessalo::testing
