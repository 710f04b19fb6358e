// A list that only grows at its end, kept in blocks so that a copy shares them: copying it takes
// one reference per block, and appending to a list whose copy is held elsewhere (a writer's
// snapshot) copies at most the last, unfilled block. A list taken over whole (one read from a
// file) stays one block and is never copied by later appends, which start blocks of their own.
// Other edits copy only the blocks they change. Copies may be read on other threads.
#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace tessalo {

template <class T>
class BlockList {
 public:
  using value_type = T;
  using size_type = qsizetype;
  using difference_type = qsizetype;
  using reference = const T&;
  using const_reference = const T&;
  using pointer = const T*;
  using const_pointer = const T*;

  // Small enough that copying one is negligible beside an answer, large enough that a
  // million-element list is a few hundred references.
  static constexpr qsizetype blockSize = 4096;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = qsizetype;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return (*blocks_)[block_][offset_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++offset_ == (*blocks_)[block_].size()) {
        ++block_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return block_ == other.block_ && offset_ == other.offset_; }

   private:
    friend class BlockList;
    const_iterator(const std::vector<QList<T>>* blocks, std::size_t block, qsizetype offset)
        : blocks_(blocks), block_(block), offset_(offset) {}
    const std::vector<QList<T>>* blocks_ = nullptr;
    std::size_t block_ = 0;
    qsizetype offset_ = 0;
  };
  using iterator = const_iterator;

  BlockList() = default;
  // Takes the list over as one block, without copying it.
  BlockList(QList<T> list) { adopt(std::move(list)); }  // NOLINT(google-explicit-constructor)
  BlockList(std::initializer_list<T> values) {
    for (const T& value : values) append(value);
  }
  template <std::input_iterator It>
  BlockList(It first, It last) {
    for (; first != last; ++first) append(*first);
  }

  qsizetype size() const { return size_; }
  qsizetype count() const { return size_; }
  bool isEmpty() const { return size_ == 0; }
  bool empty() const { return size_ == 0; }

  const T& operator[](qsizetype index) const {
    Q_ASSERT(index >= 0 && index < size_);
    const std::size_t block = blockOf(index);
    return blocks_[block][index - start(block)];
  }
  const T& at(qsizetype index) const { return (*this)[index]; }
  const T& first() const { return blocks_.front().front(); }
  const T& last() const { return blocks_.back().back(); }
  const T& front() const { return first(); }
  const T& back() const { return last(); }

  const_iterator begin() const { return const_iterator(&blocks_, 0, 0); }
  const_iterator end() const { return const_iterator(&blocks_, blocks_.size(), 0); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  // Iteration from `index` on.
  const_iterator from(qsizetype index) const {
    if (index >= size_) return end();
    const std::size_t block = blockOf(index);
    return const_iterator(&blocks_, block, index - start(block));
  }

  void append(const T& value) { open().append(value); grew(); }
  void append(T&& value) { open().append(std::move(value)); grew(); }
  void push_back(const T& value) { append(value); }
  void append(const BlockList& values) {
    const BlockList taken = values;  // the same list may be given
    for (const T& value : taken) append(value);
  }
  BlockList& operator+=(const T& value) {
    append(value);
    return *this;
  }

  void clear() {
    blocks_.clear();
    ends_.clear();
    size_ = 0;
  }

  // Removes the matching elements, copying only the blocks that held one.
  template <class Predicate>
  qsizetype removeIf(Predicate matches) {
    qsizetype removed = 0;
    for (QList<T>& block : blocks_) {
      if (std::none_of(std::as_const(block).begin(), std::as_const(block).end(), matches)) continue;
      removed += block.removeIf(matches);
    }
    if (removed > 0) reindex();
    return removed;
  }

  // The elements from `position` on (`length` of them, or all), sharing the whole blocks among them.
  BlockList mid(qsizetype position, qsizetype length = -1) const {
    position = std::clamp<qsizetype>(position, 0, size_);
    const qsizetype stop = length < 0 ? size_ : std::min(size_, position + length);
    BlockList part;
    for (std::size_t block = 0; block < blocks_.size() && position < stop; ++block) {
      const qsizetype first = start(block);
      const qsizetype after = ends_[block];
      if (after <= position) continue;
      if (first >= position && after <= stop) {
        part.share(blocks_[block]);
      } else {
        const qsizetype from = std::max(position, first) - first;
        part.share(blocks_[block].mid(from, std::min(stop, after) - first - from));
      }
      position = after;
    }
    return part;
  }

  // One list of them all: free when they lie in one block, a copy otherwise.
  QList<T> toList() const {
    if (blocks_.size() == 1) return blocks_.front();
    QList<T> all;
    all.reserve(size_);
    for (const QList<T>& block : blocks_) all.append(block);
    return all;
  }

  // The blocks themselves, for writers that take them one at a time.
  const std::vector<QList<T>>& blocks() const { return blocks_; }

  friend bool operator==(const BlockList& a, const BlockList& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  qsizetype start(std::size_t block) const { return block == 0 ? 0 : ends_[block - 1]; }
  std::size_t blockOf(qsizetype index) const {
    return static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), index) - ends_.begin());
  }

  // The block an append goes to: the last one while it has room (copied first if shared, which
  // QList does by itself), else a new one. Blocks grow as lists do, so a short list stays small.
  QList<T>& open() {
    if (blocks_.empty() || blocks_.back().size() >= blockSize) {
      blocks_.emplace_back();
      ends_.push_back(size_);
    }
    return blocks_.back();
  }
  void grew() {
    ++size_;
    ++ends_.back();
  }

  void adopt(QList<T> list) {
    clear();
    share(std::move(list));
  }
  void share(QList<T> block) {
    if (block.isEmpty()) return;
    size_ += block.size();
    blocks_.push_back(std::move(block));
    ends_.push_back(size_);
  }
  void reindex() {
    std::erase_if(blocks_, [](const QList<T>& block) { return block.isEmpty(); });
    ends_.clear();
    size_ = 0;
    for (const QList<T>& block : blocks_) {
      size_ += block.size();
      ends_.push_back(size_);
    }
  }

  std::vector<QList<T>> blocks_;
  std::vector<qsizetype> ends_;  // where each block ends, counted from the start of the list
  qsizetype size_ = 0;
};

}  // namespace tessalo
