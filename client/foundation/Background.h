// Long work off the main thread: `inBackground` runs a function on a thread of its own at the
// given priority and resumes the awaiting coroutine on the main thread (the application's
// thread) with its result, or rethrows there what the function threw. The thread starts only
// once the coroutine is suspended, so a function that ends at once cannot be missed; it ends (and
// is deleted) when the function returns.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tessalo {

template <class F>
QCoro::Task<std::invoke_result_t<F&>> inBackground(F work, QThread::Priority priority) {
  using Result = std::invoke_result_t<F&>;
  struct Outcome {
    std::optional<Result> value;
    std::exception_ptr failure;
  };
  struct Handoff {
    std::shared_ptr<F> work;  // shared, so that the awaiter stays copyable for any function
    QThread::Priority priority;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
      QThread* thread = QThread::create([outcome = outcome, work = work, waiting] {
        try {
          outcome->value.emplace((*work)());
        } catch (...) {
          outcome->failure = std::current_exception();
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
      });
      QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
      thread->start(priority);
    }
    void await_resume() const noexcept {}
  };
  Handoff handoff{std::make_shared<F>(std::move(work)), priority};
  const std::shared_ptr<Outcome> outcome = handoff.outcome;
  co_await handoff;
  if (outcome->failure) std::rethrow_exception(outcome->failure);
  co_return std::move(*outcome->value);
}

}  // namespace tessalo
