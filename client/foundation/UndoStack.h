// A history of whole values for undo and redo. `record` compares first, so a change that changed
// nothing leaves no entry; undo and redo always move exactly one entry. No limit, no merging.
#pragma once

#include <QList>

#include <optional>

namespace tessalo {

template <class T>
class UndoStack {
 public:
  // Remembers `before` as one step back from `now`, unless they are equal; forgets what was undone.
  void record(const T& before, const T& now) {
    if (before == now) return;
    past_.append(before);
    future_.clear();
  }

  // The value to go back to, with `current` kept for redo; none when there is nothing to undo.
  std::optional<T> undo(const T& current) { return step(past_, future_, current); }
  std::optional<T> redo(const T& current) { return step(future_, past_, current); }

  bool canUndo() const { return !past_.isEmpty(); }
  bool canRedo() const { return !future_.isEmpty(); }
  qsizetype undoCount() const { return past_.size(); }
  void clear() {
    past_.clear();
    future_.clear();
  }

 private:
  static std::optional<T> step(QList<T>& from, QList<T>& to, const T& current) {
    if (from.isEmpty()) return std::nullopt;
    to.append(current);
    return from.takeLast();
  }

  QList<T> past_;
  QList<T> future_;
};

}  // namespace tessalo
