#include "StandIn.h"

#include "digest.h"
#include "uuid.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iomanip>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "build_paths.h"

namespace tessalo::testing {
namespace {

using json = nlohmann::json;

// Answers ahead of the service's clock by more than this are held back.
constexpr std::int64_t kAheadToleranceMs = 5 * 60 * 1000;

// What a handler produces; serve copies status, body and content type into the httplib response.
struct Answer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

Answer reply(int status, const json& body) { return {status, body.dump(), "application/json"}; }
// Wraps the text as {"error": text}.
Answer refuse(int status, const std::string& text) { return reply(status, {{"error", text}}); }

// Thrown by handlers to answer at once.
struct Refusal {
  // Caught in route and sent as is, so validation helpers can stop a handler from any depth.
  Answer answer;
};

std::string random_token() {
  // Two v4 UUID strings joined; used for bearer tokens and sign-up start tokens.
  return core::Uuid::random_v4().to_string() + core::Uuid::random_v4().to_string();
}

std::string percent_decoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' is decoded only when two hex digits follow it; otherwise it is kept literally, and '+'
    // is never turned into a space. For example, "a%2Fb" gives "a/b" and "%zz" stays "%zz".
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Used to lowercase header names in the request log.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Wall-clock milliseconds since the epoch; now() falls back to it when no clock is set.
std::int64_t system_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Width and height from a PNG's header chunk, when the bytes are a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const std::string& bytes) {
  static const std::string signature = "\x89PNG\r\n\x1a\n";
  // Needs the 8-byte signature plus the first chunk's length, type, width and height, hence at
  // least 24 bytes.
  if (bytes.size() < 24 || bytes.compare(0, signature.size(), signature) != 0) return std::nullopt;
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    // Reads four bytes big-endian; for example, bytes 00 00 01 00 at offset 16 give a width of
    // 256.
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return std::pair{word(16), word(20)};
}

// Splits on every '/' and keeps empty parts: "/a/b" gives ["", "a", "b"], while "/a/" gives ["",
// "a", ""], so a trailing slash changes the count.
std::vector<std::string> segments(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    parts.push_back(path.substr(start, slash - start));
  }
  parts.push_back(path.substr(start));
  return parts;
}

// A path against a pattern in which "*" stands for one non-empty segment; the segments that "*"
// matched, still percent-encoded, or nothing when the path does not match.
std::optional<std::vector<std::string>> match_path(const std::string& pattern, const std::string& path) {
  const auto want = segments(pattern);
  const auto have = segments(path);
  if (want.size() != have.size()) return std::nullopt;
  std::vector<std::string> captured;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] == "*" && !have[i].empty()) {
      captured.push_back(have[i]);
    } else if (want[i] != have[i]) {
      return std::nullopt;
    }
  }
  return captured;
}

const json& member(const json& object, const char* key, json::value_t type) {
  const auto found = object.find(key);
  // Parsed non-negative numbers are stored as unsigned in nlohmann::json, so an exact type
  // comparison would reject them; is_number_integer accepts signed and unsigned alike.
  const bool numeric = type == json::value_t::number_integer;
  if (found == object.end() || (numeric ? !found->is_number_integer() : found->type() != type)) {
    // A missing key or one of the wrong type is refused with 400.
    throw Refusal{refuse(400, std::string("The request lacks \"") + key + "\".")};
  }
  return *found;
}

std::string text_member(const json& object, const char* key) {
  return member(object, key, json::value_t::string).get<std::string>();
}

}  // namespace

// Everything the HTTP thread and the test methods share. Handlers run under mutex because route
// takes it, and each StandIn method takes it too.
struct StandIn::State {
  struct Device {
    std::string id;
    std::string email;
    std::string name;
    std::string platform;
    bool revoked = false;
    std::optional<std::int64_t> lastSyncedMs;
    // devices is keyed by a random token, so this counter is what orders an account's device list
    // by pairing.
    std::uint64_t paired = 0;  // the order devices were paired in
  };

  // step indexes statuses; each readImport advances it by one and stops at the last entry.
  struct Import {
    json record;
    std::size_t step = 0;
    std::vector<std::string> statuses;
    // Pushed into the account's decks and cards the first time the status reads "done", then set
    // to null so it is not applied again.
    json adds = nullptr;  // applied once, at "done"
  };

  struct Account {
    std::string password;
    std::string name;
    std::string userId;
    json config = {{"desired_retention", 0.9}, {"day_start_offset_min", 240}};
    json decks = json::array();
    json cards = json::array();
    json seeds = json::array();
    std::optional<bool> canFix;
    json events = json::array();
    // The ids already stored, so that sync stores a repeated event only once.
    std::set<std::string> eventIds;
    // Note id to field name to value, filled by takeUpload and setNoteFields and read by readNote
    // and fixNote.
    std::map<std::string, std::map<std::string, std::string>> notes;
    std::vector<Import> imports;
  };

  // request is a reference that is valid only while the handler runs. params holds the
  // percent-decoded "*" captures. account and device are filled by authorise and stay null on
  // unauthorised routes.
  struct Call {
    const httplib::Request& request;
    std::vector<std::string> params;
    Account* account = nullptr;
    Device* device = nullptr;

    json body() const {
      // With exceptions turned off, bad JSON parses to a discarded value, which is not an object
      // and so is refused with 400 below.
      const json parsed = json::parse(request.body, nullptr, false);
      if (!parsed.is_object()) throw Refusal{refuse(400, "The request body is not a JSON object.")};
      return parsed;
    }
  };

  using Handler = Answer (State::*)(Call&);
  struct Route {
    std::string method;
    std::string pattern;
    // When true, route calls authorise before the handler.
    bool authorised;
    Handler handle;
  };

  Options options;
  int port = 0;
  std::unique_ptr<httplib::Server> http;
  std::thread thread;

  mutable std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  bool released = false;

  std::map<std::string, Account> accounts;
  std::map<std::string, Device> devices;  // by token
  std::uint64_t nextDevice = 1;
  // Issued by signUpStart and erased by a sign-up that waited long enough.
  std::map<std::string, std::chrono::steady_clock::time_point> startTokens;
  // When set, it replaces the wall clock in now().
  std::optional<std::int64_t> clock;
  std::size_t pageSize = 500;
  // When set, a sign-up answers 202 with this message and creates nothing.
  std::optional<std::string> heldSignUps;
  double signUpWait = 0;
  std::string exportBytes = "PK\x05\x06" + std::string(18, '\0');
  ImportScript importScript;
  std::map<std::string, std::string> media;
  std::map<std::string, std::string> recordings;
  // Searched in order; the first one matching with uses != 0 applies. Only positive counts are
  // decremented, so a negative count never runs out.
  std::vector<Fault> faults;
  std::vector<LoggedRequest> log;
  std::ofstream logFile;
  std::ofstream timesFile;
  // Shared by all accounts; it gives each stored event a "recorded" number that sync uses as its
  // cursor.
  std::int64_t nextSequence = 1;
  std::int64_t nextImportId = 1;

  // Tried in order, and the first route matching both method and pattern handles the request.
  std::vector<Route> routes;

  State() {
    // Patterns are matched against the path after options.prefix has been removed.
    const auto route = [&](const char* method, const char* pattern, bool authorised, Handler handle) {
      routes.push_back({method, pattern, authorised, handle});
    };
    route("POST", "/api/v1/pair", false, &State::pair);
    route("GET", "/api/v1/sign_up", false, &State::signUpStart);
    route("POST", "/api/v1/sign_up", false, &State::signUp);
    route("POST", "/api/v1/sign_out", true, &State::signOut);
    route("GET", "/api/v1/collection", true, &State::readCollection);
    route("POST", "/api/v1/collection", true, &State::takeUpload);
    route("POST", "/api/v1/sync", true, &State::sync);
    route("POST", "/api/v1/media", true, &State::takeMedia);
    route("GET", "/api/v1/media/*", true, &State::giveMedia);
    route("GET", "/audio/*", false, &State::giveRecording);
    route("GET", "/audio/*/*", false, &State::giveRecording);
    route("GET", "/api/v1/account", true, &State::account);
    route("GET", "/api/v1/export.apkg", true, &State::exportAll);
    route("GET", "/api/v1/decks/*/export.apkg", true, &State::exportDeck);
    route("GET", "/api/v1/imports", true, &State::listImports);
    route("GET", "/api/v1/imports/*", true, &State::readImport);
    route("POST", "/api/v1/imports", true, &State::takeImport);
    route("POST", "/api/v1/reports", true, &State::report);
    route("GET", "/api/v1/notes/*/fix", true, &State::readNote);
    route("PATCH", "/api/v1/notes/*/fix", true, &State::fixNote);
    route("GET", "/updates/*", false, &State::updateFile);
  }

  // Each call draws a new userId, so re-adding an email replaces the whole account with an empty
  // one.
  static Account makeAccount(std::string password, std::string name) {
    Account account;
    account.password = std::move(password);
    account.name = std::move(name);
    account.userId = core::Uuid::random_v4().to_string();
    return account;
  }

  std::int64_t now() const { return clock.value_or(system_now_ms()); }

  // A file of the updates folder, by its plain name: update feeds, notes and archives.
  Answer updateFile(Call& call) {
    const std::string& name = call.params.at(0);
    // Captures are decoded before this check, so "%2F" becomes '/' and is refused here as well.
    // Only plain names directly inside updatesDir are read.
    if (options.updatesDir.empty() || name.empty() || name[0] == '.' || name.find('/') != std::string::npos) {
      return refuse(404, "Nothing is here.");
    }
    std::ifstream file(options.updatesDir + "/" + name, std::ios::binary);
    if (!file) return refuse(404, "Nothing is here.");
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Content type comes from the suffix: ".html" gives text/html, ".json" gives application/json,
    // and anything else gives octet-stream.
    const bool html = name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0;
    const bool feed = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
    return {200, std::move(bytes), html ? "text/html" : feed ? "application/json" : "application/octet-stream"};
  }

  Account& accountOf(const std::string& email) {
    const auto found = accounts.find(email);
    // Throws std::invalid_argument rather than Refusal; it is used by the test-facing methods, not
    // by handlers.
    if (found == accounts.end()) throw std::invalid_argument("no account " + email);
    return found->second;
  }

  std::string pairDevice(const std::string& email, const std::string& name, const std::string& platform) {
    const std::string token = random_token();
    // A new device id, not revoked, never synced, and numbered by pairing order; the token is the
    // map key that authorise looks up.
    devices[token] = Device{core::Uuid::random_v4().to_string(), email, name, platform, false, {}, nextDevice++};
    return token;
  }

  json pairing(const std::string& token) const {
    return {{"device_id", devices.at(token).id}, {"token", token}};
  }

  // The whole exchange of one request: log, faults, routing, authorisation, handler.
  void serve(const httplib::Request& request, httplib::Response& response) {
    // Routing and fault matching ignore the query string.
    const std::string target = request.target.substr(0, request.target.find('?'));
    // record runs first and takes the mutex only briefly, so a held or delayed request does not
    // block other requests or test calls.
    const std::optional<Fault> fault = record(request, target);
    if (fault && fault->held) {
      std::unique_lock lock(mutex);
      // Waits for release() or destruction. released is never reset, so once release() has run,
      // later held faults pass at once.
      wake.wait(lock, [&] { return stopping || released; });
    }
    if (fault && fault->delay.count() > 0) {
      std::unique_lock lock(mutex);
      // The wait is cut short only by destruction, not by release().
      wake.wait_for(lock, fault->delay, [&] { return stopping; });
    }
    // The handler runs and changes state, but its answer is thrown away.
    if (fault && fault->dropAfterHandling) route(request, target);
    if (fault && (fault->drop || fault->dropAfterHandling)) {
      response.status = 200;
      // Promises one byte of body through a provider that returns false, so the body is never
      // written.
      response.set_content_provider(1, "application/octet-stream",
                                    [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      return;
    }
    Answer answer;
    // A fault with a status answers instead of the handler, which does not run.
    if (fault && fault->status != 0) {
      answer = {fault->status, fault->body, fault->contentType};
    } else {
      answer = route(request, target);
    }
    response.status = answer.status;
    response.set_content(answer.body, answer.contentType);
  }

  std::optional<Fault> record(const httplib::Request& request, const std::string& target) {
    std::lock_guard lock(mutex);
    LoggedRequest entry{request.method, target, request.get_header_value("Authorization"),
                        request.get_header_value("Content-Type"), request.body, "", {}};
    for (const auto& [name, value] : request.headers) entry.headers[lower(name)] = value;
    // For a multipart upload the logged body is the "file" part's content, and its filename is
    // kept.
    if (request.has_file("file")) {
      const auto part = request.get_file_value("file");
      entry.body = part.content;
      entry.filename = part.filename;
    }
    // Only the method, the target and an uploaded file's name: bodies carry passwords and tokens.
    if (logFile.is_open()) {
      logFile << entry.method << ' ' << entry.target;
      if (!entry.filename.empty()) logFile << ' ' << entry.filename;
      logFile << std::endl;
    }
    if (timesFile.is_open()) {
      const auto since = std::chrono::system_clock::now().time_since_epoch();
      const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
      // Seconds, then the remainder zero-padded to six digits: 1234567 µs prints "1.234567". The
      // fill is reset to a space afterwards.
      timesFile << micros / 1000000 << '.' << std::setw(6) << std::setfill('0') << micros % 1000000 << std::setfill(' ')
                << ' ' << entry.method << ' ' << entry.target << std::endl;
    }
    log.push_back(std::move(entry));

    // Drops as many leading characters as the prefix has, clamped so a shorter target gives an
    // empty path.
    const std::string path = target.substr(std::min(target.size(), options.prefix.size()));
    for (Fault& fault : faults) {
      if (fault.uses == 0) continue;
      if (!fault.method.empty() && fault.method != request.method) continue;
      if (!fault.path.empty() && !match_path(fault.path, path)) continue;
      if (fault.uses > 0) --fault.uses;
      return fault;
    }
    return std::nullopt;
  }

  Answer route(const httplib::Request& request, const std::string& target) {
    // Targets outside the prefix get 404 without taking the lock.
    if (target.compare(0, options.prefix.size(), options.prefix) != 0) {
      return refuse(404, "Nothing is here.");
    }
    const std::string path = target.substr(options.prefix.size());
    // Held through the whole handler, so handlers and test methods never interleave.
    std::lock_guard lock(mutex);
    for (const Route& route : routes) {
      const auto captured = match_path(route.pattern, path);
      if (route.method != request.method || !captured) continue;
      Call call{request, {}};
      // Decoding happens after matching, so an encoded '/' inside a segment does not split it.
      for (const std::string& part : *captured) call.params.push_back(percent_decoded(part));
      try {
        if (route.authorised) authorise(call);
        // A Refusal from authorise or from the handler becomes the answer; other exceptions reach
        // httplib.
        return (this->*route.handle)(call);
      } catch (const Refusal& refusal) {
        return refusal.answer;
      }
    }
    return refuse(404, "Nothing is here.");
  }

  void authorise(Call& call) {
    const std::string header = call.request.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    // The scheme must be exactly "Bearer " at the start, case included; anything else counts as no
    // token.
    const auto found = header.rfind(scheme, 0) == 0 ? devices.find(header.substr(scheme.size()))
                                                    : devices.end();
    if (found == devices.end() || found->second.revoked) {
      throw Refusal{refuse(401, "This device is not signed in.")};
    }
    call.device = &found->second;
    // Devices are paired only to existing emails, so this lookup finds the account.
    call.account = &accounts.at(found->second.email);
  }

  void requireJson(const Call& call) {
    // An exact match, so "application/json; charset=utf-8" is refused with 415.
    if (call.request.get_header_value("Content-Type") != "application/json") {
      throw Refusal{refuse(415, "Send JSON.")};
    }
  }

  Answer pair(Call& call) {
    requireJson(call);
    const json body = call.body();
    const std::string email = text_member(body, "email");
    const std::string password = text_member(body, "password");
    const auto found = accounts.find(email);
    // An unknown email and a wrong password get the same 401.
    if (found == accounts.end() || found->second.password != password) {
      return refuse(401, "Wrong email or password.");
    }
    // device_name and platform are checked only after the password; either one missing gives 400.
    return reply(200, pairing(pairDevice(email, text_member(body, "device_name"),
                                         text_member(body, "platform"))));
  }

  Answer signUpStart(Call&) {
    const std::string token = random_token();
    startTokens[token] = std::chrono::steady_clock::now();
    // min_seconds tells the client how long to wait before submitting.
    return reply(200, {{"start_token", token}, {"min_seconds", signUpWait}});
  }

  // Checks run in this order: the start token is known, enough time has passed, the token is
  // consumed, the email is free, sign-ups are not held, and then the account is created and
  // paired. With a signUpWait of 2.0, a submission after 1.5 s gets 422 but keeps its token for a
  // retry, while a 409 or 202 answer has already used the token up.
  Answer signUp(Call& call) {
    requireJson(call);
    const json body = call.body();
    const std::string email = text_member(body, "email");
    const std::string password = text_member(body, "password");
    const auto start = startTokens.find(text_member(body, "start_token"));
    if (start == startTokens.end()) return refuse(422, "This sign-up form has expired. Start again.");
    const auto waited = std::chrono::steady_clock::now() - start->second;
    if (waited < std::chrono::duration<double>(signUpWait)) return refuse(422, "That was quick. Try again.");
    startTokens.erase(start);
    if (accounts.count(email) != 0) return refuse(409, "There is already an account with this email.");
    if (heldSignUps) return reply(202, {{"message", *heldSignUps}});
    accounts[email] = makeAccount(password, "");
    return reply(201, pairing(pairDevice(email, text_member(body, "device_name"),
                                         text_member(body, "platform"))));
  }

  Answer signOut(Call& call) {
    // The device stays in the map, so its token now gets 401 and revoked() reports true.
    call.device->revoked = true;
    return reply(200, json::object());
  }

  Answer readCollection(Call& call) {
    const Account& account = *call.account;
    json answer = {{"server_time_ms", now()}, {"config", account.config}, {"decks", account.decks},
                   {"cards", account.cards}, {"seeds", account.seeds}};
    if (account.canFix) answer["can_fix"] = *account.canFix;
    return reply(200, answer);
  }

  // A handed-over collection: decks as they are, each note's cards made from its fields.
  Answer takeUpload(Call& call) {
    // Appends to what the account already has. A deck needs id and name; a note needs id, fields
    // and cards. Anything else only counts as skipped. Each card reference of a note becomes one
    // card that carries the note's deck_id, note_type and tags, any of the five display fields the
    // note has, and media_id or shapes when present. For example, fields {front:"a", back:"b"}
    // with cards [{id:"c1", ordinal:0}] give one card that has both front and back.
    requireJson(call);
    const json body = call.body();
    Account& account = *call.account;
    std::int64_t decks = 0, notes = 0, cards = 0, skipped = 0;
    for (const json& deck : member(body, "decks", json::value_t::array)) {
      if (!deck.is_object() || !deck.contains("id") || !deck.contains("name")) {
        ++skipped;
        continue;
      }
      account.decks.push_back(deck);
      ++decks;
    }
    for (const json& note : member(body, "notes", json::value_t::array)) {
      if (!note.is_object() || !note.contains("id") || !note.contains("fields") || !note.contains("cards")) {
        ++skipped;
        continue;
      }
      ++notes;
      // The fields are also kept by note id so that readNote and fixNote can reach them.
      auto& fields = account.notes[note["id"].get<std::string>()];
      for (const auto& [key, value] : note["fields"].items()) fields[key] = value.get<std::string>();
      for (const json& ref : note["cards"]) {
        json card = {{"id", ref["id"]}, {"deck_id", note["deck_id"]}, {"ordinal", ref["ordinal"]},
                     {"note_type", note["note_type"]}, {"tags", note["tags"]}, {"note_id", note["id"]}};
        for (const char* key : {"front", "back", "text", "extra", "pronunciation"}) {
          if (fields.count(key) != 0) card[key] = fields[key];
        }
        for (const char* key : {"media_id", "shapes"}) {
          if (note.contains(key)) card[key] = note[key];
        }
        if (ref.contains("suspended")) card["suspended"] = ref["suspended"];
        account.cards.push_back(card);
        ++cards;
      }
    }
    return reply(200, {{"decks", decks}, {"notes", notes}, {"cards", cards}, {"skipped", skipped}});
  }

  // Requires id, card_id and device_id as non-empty strings, at_ms as an integer, rating from 1 to
  // 4 and duration_ms of at least 0; a rating of 5 is rejected.
  static bool wellFormed(const json& event) {
    const auto text = [&](const char* key) { return event.contains(key) && event[key].is_string() && !event[key].get<std::string>().empty(); };
    const auto whole = [&](const char* key) { return event.contains(key) && event[key].is_number_integer(); };
    return event.is_object() && text("id") && text("card_id") && text("device_id") && whole("at_ms") &&
           whole("rating") && event["rating"].get<std::int64_t>() >= 1 && event["rating"].get<std::int64_t>() <= 4 &&
           whole("duration_ms") && event["duration_ms"].get<std::int64_t>() >= 0;
  }

  // Takes the sent answers (holding those ahead of the clock, refusing malformed ones) and
  // answers with one page of the account's answers after the cursor.
  Answer sync(Call& call) {
    requireJson(call);
    const json body = call.body();
    // since_ms is required; the page holds events recorded after it.
    const std::int64_t since = member(body, "since_ms", json::value_t::number_integer).get<std::int64_t>();
    Account& account = *call.account;
    std::int64_t accepted = 0, rejected = 0;
    json held = json::array();
    for (const json& event : member(body, "events", json::value_t::array)) {
      if (!wellFormed(event)) {
        ++rejected;
        continue;
      }
      // Held events are neither stored nor counted as accepted; their ids come back under "held"
      // so the client can send them again later.
      if (event["at_ms"].get<std::int64_t>() > now() + kAheadToleranceMs) {
        held.push_back(event["id"]);
        continue;
      }
      ++accepted;
      // Repeats count as accepted but are stored only once: the same event sent twice gives
      // accepted 2 and one stored event.
      if (account.eventIds.insert(event["id"].get<std::string>()).second) {
        account.events.push_back({{"recorded", nextSequence++}, {"event", event}});
      }
    }
    // Set on every sync, even one that sends nothing.
    call.device->lastSyncedMs = now();

    json page = json::array();
    // With nothing newer, next_since_ms echoes since.
    std::int64_t cursor = since;
    bool more = false;
    // Events are in recorded order, and the caller's own events just stored are included. With
    // pageSize 2, stored events recorded 1, 2 and 3, and since 0, the page holds 1 and 2 with
    // cursor 2 and more true; since 2 then gives 3 with more false.
    for (const json& kept : account.events) {
      if (kept["recorded"].get<std::int64_t>() <= since) continue;
      if (page.size() == pageSize) {
        more = true;
        break;
      }
      page.push_back(kept["event"]);
      cursor = kept["recorded"].get<std::int64_t>();
    }
    json answer = {{"accepted", accepted}, {"events", page}, {"more", more},
                   {"next_since_ms", cursor}, {"server_time_ms", now()}};
    if (rejected > 0) answer["rejected"] = rejected;
    if (!held.empty()) answer["held"] = held;
    return reply(200, answer);
  }

  Answer takeMedia(Call& call) {
    const std::string type = call.request.get_header_value("Content-Type");
    // The raw body is the picture, and the Content-Type must match exactly.
    if (type != "image/png" && type != "image/jpeg") return refuse(422, "Only PNG and JPEG pictures are taken.");
    if (call.request.body.empty()) return refuse(422, "That picture is empty.");
    // The id is the lowercase hex SHA-256 of the bytes, so identical uploads share one id and one
    // entry.
    const std::string id = core::hex_lower(core::sha256(call.request.body));
    media[id] = call.request.body;
    json answer = {{"id", id}};
    // Width and height are reported only for PNG; JPEG gets just the id.
    if (const auto size = png_size(call.request.body)) {
      answer["width"] = size->first;
      answer["height"] = size->second;
    }
    return reply(200, answer);
  }

  Answer giveMedia(Call& call) {
    // Looked up by the decoded id segment and sent as octet-stream whatever the upload's type was.
    const auto found = media.find(call.params[0]);
    if (found == media.end()) return refuse(404, "No such picture.");
    return {200, found->second, "application/octet-stream"};
  }

  Answer giveRecording(Call& call) {
    std::string name;
    // One or two segments are joined with '/', so "/audio/a/b.wav" finds the key "a/b.wav". No
    // token is needed.
    for (const std::string& part : call.params) name += (name.empty() ? "" : "/") + part;
    const auto found = recordings.find(name);
    if (found == recordings.end()) return refuse(404, "No such recording.");
    return {200, found->second, "audio/wav"};
  }

  Answer account(Call& call) {
    const std::string& email = call.device->email;
    std::vector<const Device*> listed;
    for (const auto& [token, device] : devices) {
      // Only the caller's account's devices that are not revoked, then sorted by pairing order.
      if (device.email == email && !device.revoked) listed.push_back(&device);
    }
    std::sort(listed.begin(), listed.end(), [](const Device* a, const Device* b) { return a->paired < b->paired; });
    json devicesOut = json::array();
    for (const Device* listedDevice : listed) {
      const Device& device = *listedDevice;
      json entry = {{"id", device.id}, {"name", device.name}, {"platform", device.platform},
                    {"this_device", &device == call.device}};
      if (device.lastSyncedMs) entry["last_synced_at_ms"] = *device.lastSyncedMs;
      devicesOut.push_back(entry);
    }
    json answer = {{"email", email}, {"devices", devicesOut}};
    // Accounts made by sign-up have an empty name, so they omit the field.
    if (!call.account->name.empty()) answer["name"] = call.account->name;
    return reply(200, answer);
  }

  // Every account gets the same bytes, set by setExport.
  Answer exportAll(Call&) { return {200, exportBytes, "application/octet-stream"}; }

  Answer exportDeck(Call& call) {
    const json& decks = call.account->decks;
    const bool known = std::any_of(decks.begin(), decks.end(),
                                   [&](const json& deck) { return deck["id"] == call.params[0]; });
    if (!known) return refuse(404, "There is no such deck.");
    return {200, exportBytes, "application/octet-stream"};
  }

  Answer listImports(Call& call) {
    json records = json::array();
    for (const Import& import : call.account->imports) records.push_back(import.record);
    return reply(200, {{"user_id", call.account->userId}, {"imports", records}});
  }

  Answer readImport(Call& call) {
    const std::string& digits = call.params[0];
    // Anything other than digits and '-' is 404 before parsing.
    if (digits.empty() || digits.find_first_not_of("-0123456789") != std::string::npos) {
      return refuse(404, "There is no such import.");
    }
    const std::int64_t id = std::stoll(digits);
    // Each read moves the import one status on. With statuses ["queued", "running", "done"] it
    // starts at "queued"; the first read gives "running", the second gives "done" and applies
    // adds, and later reads stay at "done".
    for (Import& import : call.account->imports) {
      if (import.record["id"] != id) continue;
      import.step = std::min(import.step + 1, import.statuses.size() - 1);
      import.record["status"] = import.statuses[import.step];
      if (import.record["status"] == "done" && import.adds.is_object()) {
        for (const json& deck : import.adds.value("decks", json::array())) call.account->decks.push_back(deck);
        for (const json& card : import.adds.value("cards", json::array())) call.account->cards.push_back(card);
        import.adds = nullptr;
      }
      return reply(200, {{"import", import.record}});
    }
    return refuse(404, "There is no such import.");
  }

  Answer takeImport(Call& call) {
    // Expects a multipart upload with a "file" part.
    if (!call.request.has_file("file")) return refuse(422, "No file was sent.");
    const auto part = call.request.get_file_value("file");
    if (part.content.empty()) return refuse(422, "That file is empty.");
    // A non-2xx scripted status refuses the upload with that status; otherwise the answer uses the
    // scripted 2xx status.
    if (importScript.status < 200 || importScript.status > 299) {
      return refuse(importScript.status, importScript.message.value_or("That file was not taken."));
    }
    return reply(importScript.status, {{"import", startImport(*call.account, part.filename)}});
  }

  json startImport(Account& account, const std::string& filename) {
    // The record starts from the scripted counts and then gets an id from a counter shared by all
    // accounts. The import copies the statuses and adds at this point, so a later scriptImports
    // does not change it.
    json record = importScript.counts;
    record["id"] = nextImportId++;
    record["filename"] = filename;
    record["status"] = importScript.statuses.front();
    record["created_at"] = "2026-12-12T12:00:00Z";
    if (importScript.message) record["message"] = *importScript.message;
    account.imports.push_back({record, 0, importScript.statuses, importScript.adds});
    return record;
  }

  Answer report(Call& call) {
    requireJson(call);
    const json body = call.body();
    const std::string cardId = text_member(body, "card_id");
    const std::string message = text_member(body, "message");
    for (json& card : call.account->cards) {
      if (card["id"] != cardId) continue;
      // Blankness is checked only once the card is found, so an unknown card gives 404 even with
      // an empty message.
      if (message.find_first_not_of(" \t\r\n") == std::string::npos) return refuse(422, "Say what is wrong.");
      // Replaces any earlier report on the card.
      card["report"] = {{"status", "open"}, {"words", "Waiting for a look"}, {"message", message}};
      return reply(200, {{"report", card["report"]}});
    }
    return refuse(404, "There is no such card.");
  }

  std::map<std::string, std::string>& fixableNote(Call& call) {
    // An unset canFix counts as false, so fixes are refused with 403 before the note is looked up.
    if (!call.account->canFix.value_or(false)) throw Refusal{refuse(403, "Fixes are not open to this account.")};
    const auto found = call.account->notes.find(call.params[0]);
    if (found == call.account->notes.end()) throw Refusal{refuse(404, "There is no such note.")};
    return found->second;
  }

  Answer readNote(Call& call) { return reply(200, {{"fields", fixableNote(call)}}); }

  // Only a field the note already has can be changed; new names get 422.
  Answer fixNote(Call& call) {
    requireJson(call);
    auto& fields = fixableNote(call);
    const json body = call.body();
    const auto found = fields.find(text_member(body, "field"));
    if (found == fields.end()) return refuse(422, "There is no such field.");
    found->second = text_member(body, "value");
    return reply(200, {{"saved", true}});
  }
};

StandIn::StandIn() : StandIn(Options{}) {}

// Log files are opened for appending. With tls the server loads the self-signed pair from
// tessalo_standin_data. Port 0 asks for any free port, a fixed port that fails to bind maps to -1,
// and either failure throws.
StandIn::StandIn(Options options) : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.options = std::move(options);
  if (!state.options.logFile.empty()) {
    state.logFile.open(state.options.logFile, std::ios::app);
    if (!state.logFile) throw std::runtime_error("the stand-in could not open its log " + state.options.logFile);
  }
  if (!state.options.timesFile.empty()) {
    state.timesFile.open(state.options.timesFile, std::ios::app);
    if (!state.timesFile) throw std::runtime_error("the stand-in could not open " + state.options.timesFile);
  }
  state.http = state.options.tls
                   ? std::make_unique<httplib::SSLServer>((std::string(tessalo_standin_data) + "/self-signed.pem").c_str(),
                                                          (std::string(tessalo_standin_data) + "/self-signed.key").c_str())
                   : std::make_unique<httplib::Server>();
  // Captures state by reference; it lives behind state_, so its address outlives the server
  // thread.
  const auto serve = [&state](const httplib::Request& request, httplib::Response& response) {
    state.serve(request, response);
  };
  state.http->Get(".*", serve);
  state.http->Post(".*", serve);
  state.http->Patch(".*", serve);
  state.http->Put(".*", serve);
  state.http->Delete(".*", serve);
  state.http->set_keep_alive_timeout(1);
  // Allows bodies up to 1 GiB (1 << 30 bytes).
  state.http->set_payload_max_length(std::size_t{1} << 30);
  state.port = state.options.port == 0 ? state.http->bind_to_any_port("127.0.0.1")
                                       : (state.http->bind_to_port("127.0.0.1", state.options.port)
                                              ? state.options.port
                                              : -1);
  if (state.port <= 0) throw std::runtime_error("the stand-in could not listen on 127.0.0.1");
  state.thread = std::thread([&state] { state.http->listen_after_bind(); });
  // stop() does nothing to a server that has not started listening yet, so wait until it has.
  while (!state.http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stopping is set under the lock and then notified, so held and delayed requests wake up and
// stop() can finish before the join.
StandIn::~StandIn() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  state_->http->stop();
  state_->thread.join();
}

int StandIn::port() const { return state_->port; }

std::string StandIn::baseUrl() const {
  // Includes the prefix, so clients append paths such as "/api/v1/sync".
  return (state_->options.tls ? "https" : "http") + std::string("://127.0.0.1:") +
         std::to_string(state_->port) + state_->options.prefix;
}

void StandIn::addAccount(const std::string& email, const std::string& password, const std::string& name) {
  std::lock_guard lock(state_->mutex);
  // Replaces any existing account with this email, including its events and collection.
  state_->accounts[email] = State::makeAccount(password, name);
}

std::string StandIn::addDevice(const std::string& email, const std::string& deviceName,
                               const std::string& platform, std::optional<std::int64_t> lastSyncedMs) {
  std::lock_guard lock(state_->mutex);
  // Throws for an unknown email before any device is made.
  state_->accountOf(email);
  const std::string token = state_->pairDevice(email, deviceName, platform);
  state_->devices.at(token).lastSyncedMs = lastSyncedMs;
  return token;
}

std::string StandIn::deviceId(const std::string& token) const {
  std::lock_guard lock(state_->mutex);
  return state_->devices.at(token).id;
}

bool StandIn::revoked(const std::string& token) const {
  std::lock_guard lock(state_->mutex);
  return state_->devices.at(token).revoked;
}

void StandIn::revoke(const std::string& token) {
  std::lock_guard lock(state_->mutex);
  state_->devices.at(token).revoked = true;
}

void StandIn::setCollection(const std::string& email, const json& collection) {
  std::lock_guard lock(state_->mutex);
  State::Account& account = state_->accountOf(email);
  // config is kept when absent, decks, cards and seeds become empty, and can_fix is unset. Notes
  // and events are left alone.
  account.config = collection.value("config", account.config);
  account.decks = collection.value("decks", json::array());
  account.cards = collection.value("cards", json::array());
  account.seeds = collection.value("seeds", json::array());
  account.canFix = collection.contains("can_fix") ? std::optional<bool>(collection["can_fix"].get<bool>())
                                                  : std::nullopt;
}

json StandIn::collection(const std::string& email) const {
  std::lock_guard lock(state_->mutex);
  // at() throws std::out_of_range for an unknown email.
  const State::Account& account = state_->accounts.at(email);
  json out = {{"config", account.config}, {"decks", account.decks}, {"cards", account.cards},
              {"seeds", account.seeds}};
  if (account.canFix) out["can_fix"] = *account.canFix;
  return out;
}

json StandIn::events(const std::string& email) const {
  std::lock_guard lock(state_->mutex);
  return state_->accounts.at(email).events;
}

// Stores every review as given, with no validation, and each one gets the next shared sequence
// number. Each review needs an "id", which is also marked as seen for sync.
void StandIn::addEvents(const std::string& email, const json& reviews) {
  std::lock_guard lock(state_->mutex);
  State::Account& account = state_->accountOf(email);
  for (const json& review : reviews) {
    account.eventIds.insert(review.at("id").get<std::string>());
    account.events.push_back({{"recorded", state_->nextSequence++}, {"event", review}});
  }
}

void StandIn::setNoteFields(const std::string& email, const std::string& noteId,
                            const std::map<std::string, std::string>& fields) {
  std::lock_guard lock(state_->mutex);
  state_->accountOf(email).notes[noteId] = fields;
}

std::map<std::string, std::string> StandIn::noteFields(const std::string& email,
                                                       const std::string& noteId) const {
  std::lock_guard lock(state_->mutex);
  return state_->accounts.at(email).notes.at(noteId);
}

void StandIn::setClock(std::int64_t nowMs) {
  std::lock_guard lock(state_->mutex);
  // From now on it fixes server_time_ms, the held-event check and lastSyncedMs.
  state_->clock = nowMs;
}

void StandIn::setPageSize(std::size_t events) {
  std::lock_guard lock(state_->mutex);
  // Zero is raised to one.
  state_->pageSize = std::max<std::size_t>(events, 1);
}

void StandIn::holdSignUps(std::optional<std::string> message) {
  std::lock_guard lock(state_->mutex);
  // Passing nullopt turns holding off.
  state_->heldSignUps = std::move(message);
}

void StandIn::setSignUpWait(double minSeconds) {
  std::lock_guard lock(state_->mutex);
  state_->signUpWait = minSeconds;
}

void StandIn::setExport(std::string bytes) {
  std::lock_guard lock(state_->mutex);
  state_->exportBytes = std::move(bytes);
}

void StandIn::scriptImports(ImportScript script) {
  // Checked before locking, because startImport reads statuses.front().
  if (script.statuses.empty()) throw std::invalid_argument("an import script needs a status");
  std::lock_guard lock(state_->mutex);
  state_->importScript = std::move(script);
}

std::int64_t StandIn::startImport(const std::string& email, const std::string& filename) {
  std::lock_guard lock(state_->mutex);
  // Starts an import directly, as if one had been uploaded, and returns its id.
  return state_->startImport(state_->accounts.at(email), filename)["id"].get<std::int64_t>();
}

void StandIn::setRecording(const std::string& name, std::string bytes) {
  std::lock_guard lock(state_->mutex);
  state_->recordings[name] = std::move(bytes);
}

std::string StandIn::toneWav(int ms) {
  const std::uint32_t rate = 16000;
  // At 16000 samples/s, 250 ms gives 4000 samples and 8000 data bytes, making the RIFF size 8036.
  const std::uint32_t samples = rate * static_cast<std::uint32_t>(std::max(ms, 0)) / 1000;
  std::string out;
  const auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  out += "RIFF";
  put(36 + samples * 2, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  out += "data";
  put(samples * 2, 4);
  // A square wave of ±800 that flips every 20 samples, a 40-sample period, which is 400 Hz at this
  // rate; -800 is stored as its 16-bit two's complement.
  for (std::uint32_t i = 0; i < samples; ++i) put(static_cast<std::uint16_t>((i / 20) % 2 ? 800 : -800), 2);
  return out;
}

std::optional<std::string> StandIn::media(const std::string& sha256) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->media.find(sha256);
  if (found == state_->media.end()) return std::nullopt;
  return found->second;
}

void StandIn::inject(Fault fault) {
  std::lock_guard lock(state_->mutex);
  // Appended last, so earlier faults that match are used first.
  state_->faults.push_back(std::move(fault));
}

void StandIn::release() {
  {
    std::lock_guard lock(state_->mutex);
    // Stays set, so every held request, present or future, goes through.
    state_->released = true;
  }
  state_->wake.notify_all();
}

void StandIn::clearFaults() {
  // Held requests that are already waiting keep waiting until release() or destruction.
  std::lock_guard lock(state_->mutex);
  state_->faults.clear();
}

std::vector<StandIn::LoggedRequest> StandIn::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

void StandIn::clearLog() {
  std::lock_guard lock(state_->mutex);
  state_->log.clear();
}

}  // namespace tessalo::testing
