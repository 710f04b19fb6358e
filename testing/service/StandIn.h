// A stand-in for the web service: the REST interface under "api/v1/" over real HTTP on 127.0.0.1,
// on a port it picks itself, served from a background thread until destroyed. Tests drive its
// state directly (accounts, collections, knobs, faults) and read its request log; the state is
// plain JSON so that later features can grow it without new types. Thread-safe.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessalo::testing {

class StandIn {
 public:
  struct Options {
    std::string prefix;  // a path before "/api/v1", like "/svc"; empty for none
    int port = 0;        // 0: any free port
    bool tls = false;    // https with a self-signed certificate no client should trust
    std::string logFile = {};  // when set, each request's method and target are appended as it arrives
    // When set, each request's arrival time (seconds since 1970), method and target are appended:
    // the times a walk measures intervals by, free of how late it gets to look.
    std::string timesFile = {};
    std::string updatesDir = {};  // when set, GET "/updates/<name>" answers with that file of the folder
  };

  // One request as it arrived. `target` is the raw path (still percent-encoded) without the
  // query; `body` is the raw body, or for a multipart upload the content of its file part.
  struct LoggedRequest {
    std::string method;
    std::string target;
    std::string authorization;  // empty when absent
    std::string contentType;
    std::string body;
    std::string filename;       // the file part's name of a multipart upload
    std::map<std::string, std::string> headers;  // names in lower case
  };

  // A canned answer or failure for requests that match. The first matching fault with uses
  // left wins; `uses` < 0 means forever.
  struct Fault {
    std::string method = {};     // empty: any
    std::string path = {};       // the path after the prefix, "*" standing for one segment; empty: any
    int status = 0;              // 0: answer normally after the delay
    std::string body = {};       // answer body with `status`
    std::string contentType = "application/json";
    std::chrono::milliseconds delay{0};
    bool drop = false;           // close the connection in the middle of the answer
    int uses = -1;
    bool dropAfterHandling = false;  // do the work of the request, then lose the answer
    // Hold the request until release(), then go on as above: a request kept in flight for as
    // long as the test needs, however slow the machine.
    bool held = false;
  };

  // What the service does with an import: the statuses its record goes through, one per read.
  struct ImportScript {
    std::vector<std::string> statuses{"queued", "reading", "done"};
    std::optional<std::string> message = {};
    nlohmann::json counts = {{"deck_count", 1}, {"note_count", 2}, {"card_count", 3},
                             {"review_count", 4}, {"seed_count", 5}, {"matched_count", 0}};
    int status = 201;  // the upload's answer status
    // Decks and cards ({"decks": [...], "cards": [...]}) that join the account's collection when
    // the record first reads "done"; null for none.
    nlohmann::json adds = nullptr;
  };

  StandIn();
  explicit StandIn(Options options);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" (or https) followed by the prefix.
  std::string baseUrl() const;

  // Accounts and devices. addDevice pairs a device directly and returns its bearer token; the
  // account lists its devices in the order they were paired.
  void addAccount(const std::string& email, const std::string& password,
                  const std::string& name = "");
  std::string addDevice(const std::string& email, const std::string& deviceName = "Desk",
                        const std::string& platform = "linux",
                        std::optional<std::int64_t> lastSyncedMs = std::nullopt);
  std::string deviceId(const std::string& token) const;
  bool revoked(const std::string& token) const;
  void revoke(const std::string& token);

  // The account's collection members: "config", "decks", "cards", "seeds" and, when set,
  // "can_fix". Replaced whole or read whole.
  void setCollection(const std::string& email, const nlohmann::json& collection);
  nlohmann::json collection(const std::string& email) const;
  // Answers as stored, each with the cursor it was recorded at ("recorded").
  nlohmann::json events(const std::string& email) const;
  void addEvents(const std::string& email, const nlohmann::json& reviews);
  void setNoteFields(const std::string& email, const std::string& noteId,
                     const std::map<std::string, std::string>& fields);
  std::map<std::string, std::string> noteFields(const std::string& email,
                                                const std::string& noteId) const;

  // Knobs.
  void setClock(std::int64_t nowMs);            // the service's clock; answers ahead are held
  void setPageSize(std::size_t events);         // events per sync answer before `more`
  void holdSignUps(std::optional<std::string> message);  // sign-ups answered 202
  void setSignUpWait(double minSeconds);
  void setExport(std::string bytes);            // the package every export answers with
  void scriptImports(ImportScript script);
  // An import of the account's started as if uploaded, following the current script; its id.
  std::int64_t startImport(const std::string& email, const std::string& filename);
  std::optional<std::string> media(const std::string& sha256) const;
  // A word recording served without authorisation at "<prefix>/audio/<name>"; the name may hold
  // one "/" ("a/word.wav").
  void setRecording(const std::string& name, std::string bytes);
  // A mono 16-bit WAV of a quiet tone `ms` long, a recording any player can decode.
  static std::string toneWav(int ms);

  // Fault injection.
  void inject(Fault fault);
  void clearFaults();
  // Lets every held request go on, and those held later too.
  void release();

  std::vector<LoggedRequest> requests() const;
  void clearLog();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tessalo::testing
