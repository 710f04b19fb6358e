#include "OpenCollection.h"

#include "StudyCache.h"
#include "tessalo/slices.h"

#include <QHash>
#include <QStringEncoder>

#include <sys/mman.h>

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tessalo {
namespace {

std::vector<Seed> toEngine(const QList<Server::Seed>& seeds) {
  std::vector<Seed> result;
  result.reserve(seeds.size());
  for (const auto& seed : seeds) {
    result.push_back(Seed{seed.card_id.toStdString(), seed.ease_factor, seed.interval_days, seed.last_reviewed_ms,
                          seed.reps, seed.lapses});
  }
  return result;
}

// Scratch memory straight from the system, which takes it back whole when it is let go; from
// malloc, a thread's share of it would stay in that thread's arena, resident, for good.
class Scratch {
 public:
  Scratch() = default;
  explicit Scratch(std::size_t bytes) : bytes_(bytes) {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(mapped);
  }
  Scratch(Scratch&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
  Scratch& operator=(Scratch&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~Scratch() {
    if (data_) munmap(data_, bytes_);
  }
  char* data() const { return data_; }

 private:
  char* data_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace

Server::Review fromEngine(const Review& review) {
  return Server::Review{CompactId::fromUtf8(review.id), CompactId::fromUtf8(review.cardId), review.atMs,
                        review.rating,                  review.durationMs,                  CompactId::fromUtf8(review.deviceId)};
}

std::uint32_t mergeInto(const Engine& engine, const Server::Reviews& reviews) {
  // A collection being opened hands over a million answers, three ids each. Each thread writes
  // its slice of them as UTF-8 into one block of its own, which the engine reads them from.
  // Left unconstructed here: each thread makes its own slice's records, so the fresh pages of this
  // block are first touched on many threads rather than zeroed on one.
  static_assert(std::is_trivially_destructible_v<ReviewText>);
  const std::unique_ptr<ReviewText[], void (*)(ReviewText*)> texts(
      static_cast<ReviewText*>(::operator new(static_cast<std::size_t>(reviews.size()) * sizeof(ReviewText))),
      [](ReviewText* block) { ::operator delete(block); });
  const auto threads = static_cast<qsizetype>(sliceCount(static_cast<std::size_t>(reviews.size()), 1 << 16));
  const qsizetype slice = (reviews.size() + threads - 1) / threads;
  std::vector<Scratch> blocks(static_cast<std::size_t>(threads));
  // A UUID's text is ASCII; other text takes three bytes of UTF-8 at most for each UTF-16 unit.
  const auto mostBytes = [](const CompactId& id) {
    return static_cast<std::size_t>(id.isUuid() ? id.size() : 3 * id.size());
  };
  const auto fill = [&](qsizetype part) {
    const qsizetype first = part * slice;
    const qsizetype last = std::min(reviews.size(), first + slice);
    std::size_t bytes = 0;
    auto review = reviews.from(first);
    for (qsizetype i = first; i < last; ++i, ++review) {
      bytes += mostBytes(review->id) + mostBytes(review->card_id) + mostBytes(review->device_id);
    }
    // The pages beyond what is written are never touched.
    auto& block = blocks[static_cast<std::size_t>(part)];
    block = Scratch(bytes + 1);
    char* at = block.data();
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const auto encode = [&](const CompactId& id) {
      char* start = at;
      if (id.isUuid()) {
        id.writeUuid(at);
        at += CompactId::uuidLength;
      } else {
        at = utf8.appendToBuffer(at, id.text());
      }
      return std::string_view(start, static_cast<std::size_t>(at - start));
    };
    // A card's or a device's id is the same for all its answers: written once, it is borrowed again.
    QHash<CompactId, std::string_view> shared;
    const auto encodeShared = [&](const CompactId& id) {
      auto found = shared.constFind(id);
      if (found == shared.constEnd()) found = shared.insert(id, encode(id));
      return *found;
    };
    review = reviews.from(first);
    for (qsizetype i = first; i < last; ++i, ++review) {
      ReviewText& text = *new (&texts[static_cast<std::size_t>(i)]) ReviewText;
      text.id = encode(review->id);
      text.cardId = encodeShared(review->card_id);
      text.atMs = review->at_ms;
      text.rating = review->rating;
      text.durationMs = review->duration_ms;
      text.deviceId = encodeShared(review->device_id);
    }
  };
  forEachSlice(static_cast<std::size_t>(threads), [&](std::size_t part) { fill(static_cast<qsizetype>(part)); });
  return engine.merge(std::span<const ReviewText>(texts.get(), static_cast<std::size_t>(reviews.size())));
}

OpenCollection::OpenCollection(Kind kind, Storage storage) : kind(kind), storage(std::move(storage)) {}

OpenCollection::~OpenCollection() = default;

std::unique_ptr<Engine> OpenCollection::engineFor(const Server::Config& config) {
  std::optional<std::vector<float>> parameters;
  if (config.parameters) parameters.emplace(config.parameters->begin(), config.parameters->end());
  return std::make_unique<Engine>(config.desired_retention, config.day_start_offset_min, parameters);
}

std::shared_ptr<OpenCollection> OpenCollection::ofLocal(LocalCollection collection, Storage storage) {
  auto engine = engineFor(collection.config);
  mergeInto(*engine, collection.reviews);
  auto open = std::make_shared<OpenCollection>(Kind::local, std::move(storage));
  open->engine = std::move(engine);
  open->local = std::move(collection);
  open->written.answers = open->local.reviews.size();
  return open;
}

std::shared_ptr<OpenCollection> OpenCollection::ofPaired(const PairedCache& cache, const QString& deviceID,
                                                       Storage storage) {
  auto engine = engineFor(cache.collection.config);
  engine->loadSeeds(toEngine(cache.collection.seeds));
  mergeInto(*engine, cache.events);
  mergeInto(*engine, cache.pending);
  auto open = std::make_shared<OpenCollection>(Kind::paired, std::move(storage));
  open->engine = std::move(engine);
  open->cache = cache;
  open->deviceID = deviceID;
  open->sync.pending = cache.pending;
  open->sync.cursor = cache.cursor;
  open->sync.lastSyncedAt = cache.lastSyncedAt;
  return open;
}

const Server::Config* OpenCollection::config() const {
  if (isLocal()) return &local.config;
  return cache ? &cache->collection.config : nullptr;
}

void OpenCollection::changed(Change change) {
  ++revision_;
  if (change == Change::cards) ++cardsRevision_;
  if (change == Change::schedule) ++scheduleRevision_;
}

StudyCache& OpenCollection::study() const {
  if (!study_) study_ = std::make_unique<StudyCache>();
  return *study_;
}

void OpenCollection::checkCurrent() const {
  if (retired_) throw Superseded{};
}

void OpenCollection::record(const QString& kind, const QString& detail, bool error) const {
  if (!storage.recorderLent()) return;
  storage.recorder->record(kind, detail, error ? FlightRecorder::Level::error : FlightRecorder::Level::info);
}

}  // namespace tessalo
