// Scheduling settings of a collection kept on this computer (desired retention, new cards a day)
// and the refit of its parameters from the user's own answers. A change that needs a new engine
// rebuilds it from the collection in memory, never from the file: a file that could not be
// written must not cost the answers and edits held in memory.
#include "Store.h"

#include "support/Background.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tessalo {

std::optional<qint64> Store::newPerDay() const {
  if (mode_ == Mode::paired) return cache_ ? cache_->collection.config.new_per_day : std::nullopt;
  return local_.config.new_per_day.value_or(30);
}

void Store::setNewPerDay(qint64 limit) {
  if (mode_ != Mode::local) return;
  const qint64 kept = std::clamp<qint64>(limit, 0, 9999);
  if (local_.config.new_per_day == kept) return;
  local_.config.new_per_day = kept;
  persistLocal();
}

void Store::setDesiredRetention(float retention) {
  if (mode_ != Mode::local) return;
  if (std::isnan(retention)) return;
  const float kept = std::clamp(retention, 0.70f, 0.98f);
  if (std::fabs(kept - local_.config.desired_retention) <= 0.0001f) return;
  local_.config.desired_retention = kept;
  persistLocal();
  reopenFromMemory();
}

void Store::reopenFromMemory() {
  std::unique_ptr<Engine> engine;
  try {
    std::optional<std::vector<float>> parameters;
    if (local_.config.parameters) parameters.emplace(local_.config.parameters->begin(), local_.config.parameters->end());
    engine = std::make_unique<Engine>(local_.config.desired_retention, local_.config.day_start_offset_min, parameters);
    std::vector<Review> events;
    events.reserve(local_.reviews.size());
    for (const auto& r : local_.reviews) {
      events.push_back(Review{r.id.toStdString(), r.card_id.toStdString(), r.at_ms, r.rating, r.duration_ms,
                              r.device_id.toStdString()});
    }
    engine->merge(events);
  } catch (const std::exception& error) {
    // The engine in use stays: studying goes on with the settings it was built with.
    record(QStringLiteral("collection.failed"), describe(error), true);
    return;
  }
  engine_ = std::move(engine);
  assign(tuned_, local_.config.tuned.value_or(false), &Store::tunedChanged);
  assign(reviewCount_, engine_->count(), &Store::reviewCountChanged);
  republishLocal();
  writeSnapshot();
}

void Store::fitIfDue(bool force) {
  if (mode_ != Mode::local || !engine_ || fitting_) return;
  const quint32 reviews = reviewCount_;
  if (reviews < static_cast<quint32>(fitMinimum)) return;
  if (!force && local_.config.parameters &&
      static_cast<qint64>(reviews) - local_.fittedAtReviews.value_or(0) < fitEvery) {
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
  run(QPointer<Store>(this), Engine::fromHandle(engine_->cloneHandle()), reviews);
}

void Store::finishFit(const Fit& fit, quint32 reviews) {
  assign(fitting_, false, &Store::fittingChanged);
  if (mode_ != Mode::local) return;
  local_.fittedAtReviews = reviews;
  if (fit.parameters.empty()) {
    persistLocal();
    return;
  }
  local_.config.parameters = QList<float>(fit.parameters.begin(), fit.parameters.end());
  local_.config.tuned = true;
  persistLocal();
  reopenFromMemory();
}

}  // namespace tessalo
