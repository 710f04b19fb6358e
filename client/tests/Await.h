// Running a coroutine to its end on a nested event loop, for tests and test tools.
#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

namespace tessalo::test {

template <class T>
using Settled = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::optional<Settled<T>>& result,
                         std::exception_ptr& error, bool& done, QEventLoop& loop) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      result.emplace();
    } else {
      result.emplace(co_await task);
    }
  } catch (...) {
    error = std::current_exception();
  }
  done = true;
  loop.quit();
}

// Runs the task on a nested event loop; returns its value or rethrows its exception.
template <class T>
T await(QCoro::Task<T> task) {
  QEventLoop loop;
  std::optional<Settled<T>> result;
  std::exception_ptr error;
  bool done = false;
  settle(std::move(task), result, error, done, loop);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace tessalo::test
