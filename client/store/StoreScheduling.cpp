// Scheduling settings of a collection kept on this computer (desired retention, new cards a day)
// and the refit of its parameters from the user's own answers. A change that needs a new engine
// rebuilds it from the collection in memory, never from the file: a file that could not be
// written must not cost the answers and edits held in memory.
#include "Store.h"

#include "foundation/Background.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace tessalo {

std::optional<qint64> Store::newPerDay() const {
  if (mode_ == Mode::paired) return open_->cache ? open_->cache->collection.config.new_per_day : std::nullopt;
  return open_->local.config.new_per_day.value_or(30);
}

float Store::desiredRetention() const {
  const Server::Config* config = open_->config();
  return config ? config->desired_retention : 0.9f;
}

void Store::publishScheduling() {
  const float retention = desiredRetention();
  const std::optional<qint64> limit = newPerDay();
  if (retention == reportedRetention_ && limit == reportedNewPerDay_) return;
  reportedRetention_ = retention;
  reportedNewPerDay_ = limit;
  emit schedulingChanged();
}

void Store::setNewPerDay(qint64 limit) {
  LocalCollection* local = editable();
  if (!local) return;
  const qint64 kept = std::clamp<qint64>(limit, 0, 9999);
  if (local->config.new_per_day == kept) return;
  local->config.new_per_day = kept;
  persistLocal();
  changed(OpenCollection::Change::schedule);
  publishScheduling();
}

void Store::setDesiredRetention(float retention) {
  LocalCollection* local = editable();
  if (!local) return;
  if (std::isnan(retention)) return;
  const float kept = std::clamp(retention, 0.70f, 0.98f);
  if (std::fabs(kept - local->config.desired_retention) <= 0.0001f) return;
  local->config.desired_retention = kept;
  persistLocal();
  // The setting is the user's choice from now on; queues follow once the new engine is in place.
  publishScheduling();
  rebuildEngine();
}

// The same collection with a new engine, built off the main thread from the answers in memory;
// until it is in place every read uses the engine in use. One build runs at a time: a change
// made meanwhile waits for it and then builds again from the newest configuration.
void Store::rebuildEngine() {
  if (engineBuilding_) {
    engineBuildWaiting_ = true;
    return;
  }
  engineBuilding_ = true;
  const std::shared_ptr<const OpenCollection> collection = open_;
  auto run = [](QPointer<Store> self, std::shared_ptr<const OpenCollection> collection, Server::Config config,
                Server::Reviews reviews) -> QCoro::Task<void> {
    const qsizetype known = reviews.size();
    std::unique_ptr<Engine> engine;
    std::exception_ptr failure;
    try {
      auto building = inBackground(
          [config = std::move(config), reviews = std::move(reviews)]() mutable {
            auto built = OpenCollection::engineFor(config);
            mergeInto(*built, reviews);
            // Let go at once: an answer appended on the main thread meanwhile copies the last block it shares.
            reviews = {};
            return built;
          },
          QThread::NormalPriority);
      engine = co_await building;
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    if (self) self->engineBuilt(*collection, std::move(engine), known, failure);
  };
  run(QPointer<Store>(this), collection, collection->local.config, collection->local.reviews);
}

void Store::engineBuilt(const OpenCollection& collection, std::unique_ptr<Engine> engine, qsizetype known,
                        std::exception_ptr failure) {
  engineBuilding_ = false;
  if (std::exchange(engineBuildWaiting_, false) && editable()) {
    rebuildEngine();
    return;
  }
  if (&collection == open_.get() && !collection.retired()) {
    putInPlace(std::move(engine), known, failure);
  } else {
    recordSuperseded(collection, QStringLiteral("engine rebuild"));
  }
  if (std::exchange(fitAwaitsEngine_, false)) assign(fitting_, false, &Store::fittingChanged);
}

void Store::putInPlace(std::unique_ptr<Engine> engine, qsizetype known, std::exception_ptr failure) {
  OpenCollection& collection = *open_;
  try {
    if (failure) std::rethrow_exception(failure);
    // Answers given while it was built; the merge skips any it holds already.
    mergeInto(*engine, collection.local.reviews.mid(known));
  } catch (const std::exception& error) {
    // The engine in use stays: studying goes on with the settings it was built with.
    record(QStringLiteral("collection.failed"), describe(error), true);
    return;
  }
  std::unique_ptr<Engine> replaced = std::exchange(collection.engine, std::move(engine));
  // Letting go of an engine frees its whole log, which on a large collection takes a while.
  inBackground([replaced = std::move(replaced)]() mutable {
    replaced.reset();
    return true;
  }, QThread::LowPriority);
  assign(tuned_, collection.local.config.tuned.value_or(false), &Store::tunedChanged);
  assign(reviewCount_, collection.engine->count(), &Store::reviewCountChanged);
  // The cards are as published: only what the engine derives changed.
  changed(OpenCollection::Change::schedule);
  publishScheduling();
  writeSnapshot();
}

void Store::fitIfDue(bool force) {
  const LocalCollection* local = editable();
  if (!local || !open_->engine || fitting_) return;
  const quint32 reviews = reviewCount_;
  if (reviews < static_cast<quint32>(fitMinimum)) return;
  if (!force && local->config.parameters &&
      static_cast<qint64>(reviews) - local->fittedAtReviews.value_or(0) < fitEvery) {
    return;
  }
  assign(fitting_, true, &Store::fittingChanged);
  // The fit holds its own reference to the engine, which so outlives a reopening meanwhile.
  auto run = [](QPointer<Store> self, Engine engine, quint32 reviews) -> QCoro::Task<void> {
    Fit fit;
    try {
      auto training = inBackground([engine = std::move(engine)]() { return engine.fit(); }, QThread::LowPriority);
      fit = co_await training;
    } catch (const std::exception& error) {
      fit.failure = error.what();
    }
    if (self) self->finishFit(fit, reviews);
  };
  run(QPointer<Store>(this), Engine::fromHandle(open_->engine->cloneHandle()), reviews);
}

// The fit's parameters go to whichever local collection is open when it ends; `fitting` turns
// false only once the engine that uses them is in place (or its build ended otherwise).
void Store::finishFit(const Fit& fit, quint32 reviews) {
  LocalCollection* local = editable();
  if (local) {
    local->fittedAtReviews = reviews;
    if (fit.parameters.empty()) {
      persistLocal();
    } else {
      local->config.parameters = QList<float>(fit.parameters.begin(), fit.parameters.end());
      local->config.tuned = true;
      persistLocal();
      rebuildEngine();
      fitAwaitsEngine_ = true;
      return;
    }
  }
  assign(fitting_, false, &Store::fittingChanged);
}

}  // namespace tessalo
