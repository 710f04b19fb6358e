/*
 * Accepts loopback TCP connections on a background thread, one at a time, and either closes each
 * at once or reads one HTTP request, stores its bytes and writes back a fixed reply before
 * closing. The thread and the public methods share one heap-held State, so the thread keeps a
 * stable address for its whole life. Only the list of received requests is read from other
 * threads, so only it is locked. The destructor raises the stopping flag and joins the thread
 * before it closes the listener.
 */
#include "RawPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tessalo::testing {
namespace {

// Reads the head and, by its Content-Length, the body; gives up on a silent peer.
std::string read_request(int connection) {
  std::string bytes;
  std::size_t expected = std::string::npos;
  char buffer[65536];
  // Loops until the head plus Content-Length bytes of body are in, or until 5 s pass with no data,
  // or the peer closes or fails; whatever arrived by then is returned.
  while (expected == std::string::npos || bytes.size() < expected) {
    pollfd ready{connection, POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) break;
    const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = bytes.find("\r\n\r\n");
    if (expected == std::string::npos && end != std::string::npos) {
      std::size_t length = 0;
      std::string head = bytes.substr(0, end);
      // The head is lowercased so the header is found whatever its case.
      for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const std::size_t at = head.find("\r\ncontent-length:");
      // 17 is the length of "\r\ncontent-length:", and stoul skips the spaces after the colon. For
      // example, a head ending at offset 40 with a length of 10 gives expected = 40 + 4 + 10 = 54
      // bytes. With no such header the body counts as empty.
      if (at != std::string::npos) length = std::stoul(head.substr(at + 17));
      expected = end + 4 + length;
    }
  }
  return bytes;
}

}  // namespace

struct RawPort::State {
  Behaviour behaviour;
  std::string answer;
  int listener = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread thread;
  mutable std::mutex mutex;
  std::vector<std::string> received;

  void run() {
    while (!stopping) {
      pollfd ready{listener, POLLIN, 0};
      // The 50 ms wait bounds how long a raised stopping flag goes unseen, so the destructor's
      // join returns soon.
      if (poll(&ready, 1, 50) <= 0) continue;
      const int connection = accept(listener, nullptr, nullptr);
      if (connection < 0) continue;
      // With closeAtOnce nothing is read or written; the connection is simply closed below.
      if (behaviour == Behaviour::answer) {
        std::string request = read_request(connection);
        {
          // received() copies the list from another thread, so the append is locked.
          std::lock_guard lock(mutex);
          received.push_back(std::move(request));
        }
        std::size_t sent = 0;
        // send may write only part of the reply, so it loops on the remainder. MSG_NOSIGNAL keeps
        // a peer that has already gone from raising SIGPIPE.
        while (sent < answer.size()) {
          const ssize_t wrote = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
          if (wrote <= 0) break;
          sent += static_cast<std::size_t>(wrote);
        }
      }
      close(connection);
    }
  }
};

RawPort::RawPort(Behaviour behaviour, std::string answer) : state_(std::make_unique<State>()) {
  state_->behaviour = behaviour;
  state_->answer = std::move(answer);
  state_->listener = socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at zero so bind picks any free port; getsockname then reads the chosen one
  // back into address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (state_->listener < 0 || bind(state_->listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(state_->listener, 16) != 0 ||
      getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (state_->listener >= 0) close(state_->listener);
    throw std::runtime_error("the raw port could not listen on 127.0.0.1");
  }
  state_->port = ntohs(address.sin_port);
  state_->thread = std::thread([state = state_.get()] { state->run(); });
}

RawPort::~RawPort() {
  state_->stopping = true;
  state_->thread.join();
  close(state_->listener);
}

int RawPort::port() const { return state_->port; }

std::string RawPort::baseUrl() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

std::vector<std::string> RawPort::received() const {
  std::lock_guard lock(state_->mutex);
  return state_->received;
}

}  // namespace tessalo::testing
