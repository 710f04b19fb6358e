// Reverse-mode differentiation for training: a Tracked number records each operation on a Tape,
// and one backward sweep over the tape gives the derivatives of a result with respect to all 21
// parameters at once, so the model's own formulas give the loss's exact gradient. A tape belongs
// to one thread; Tracked values are only valid until their tape is reset.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "fsrs/weights.h"

namespace tessalo::core::fsrs {

class Tape;

class Tracked {
 public:
  // A constant: no tape, no derivative.
  Tracked() = default;
  explicit Tracked(float value) : value_(value) {}

  float value() const { return value_; }

  friend Tracked operator+(const Tracked& a, const Tracked& b);
  friend Tracked operator-(const Tracked& a, const Tracked& b);
  friend Tracked operator*(const Tracked& a, const Tracked& b);
  friend Tracked operator/(const Tracked& a, const Tracked& b);
  friend Tracked operator-(const Tracked& a);
  friend bool operator<(const Tracked& a, const Tracked& b) { return a.value_ < b.value_; }
  friend Tracked exp(const Tracked& a);
  friend Tracked log(const Tracked& a);
  friend Tracked pow(const Tracked& base, const Tracked& exponent);

 private:
  friend class Tape;
  Tracked(float value, std::int32_t node, Tape* tape) : value_(value), node_(node), tape_(tape) {}
  bool constant() const { return tape_ == nullptr; }
  // value, with derivative da by a and db by b (either may be a constant).
  static Tracked record(float value, const Tracked& a, float da, const Tracked& b, float db);

  float value_ = 0;
  std::int32_t node_ = -1;
  Tape* tape_ = nullptr;
};

class Tape {
 public:
  // Clears the tape and records the parameters as its first 21 entries.
  Weights<Tracked> start(const Parameters& w);
  // Forgets everything recorded after the parameters.
  void rewind() { nodes_.resize(parameter_count); }

  // Adds scale * d(result)/d(w[i]) to gradient[i] for every parameter.
  template <class Gradient>
  void add_gradient(const Tracked& result, double scale, Gradient& gradient) {
    if (result.constant() || scale == 0) return;
    adjoints_.assign(nodes_.size(), 0.0f);
    adjoints_[static_cast<std::size_t>(result.node_)] = 1.0f;
    for (std::size_t i = static_cast<std::size_t>(result.node_); i >= parameter_count; --i) {
      const float adjoint = adjoints_[i];
      if (adjoint == 0) continue;
      const Node& node = nodes_[i];
      if (node.a >= 0) adjoints_[static_cast<std::size_t>(node.a)] += node.da * adjoint;
      if (node.b >= 0) adjoints_[static_cast<std::size_t>(node.b)] += node.db * adjoint;
    }
    for (std::size_t i = 0; i < parameter_count; ++i) gradient[i] += scale * adjoints_[i];
  }

 private:
  friend class Tracked;
  struct Node {
    std::int32_t a;
    std::int32_t b;
    float da;
    float db;
  };
  std::int32_t push(std::int32_t a, float da, std::int32_t b, float db) {
    nodes_.push_back({a, b, da, db});
    return static_cast<std::int32_t>(nodes_.size() - 1);
  }

  std::vector<Node> nodes_;
  std::vector<float> adjoints_;
};

inline Tracked Tracked::record(float value, const Tracked& a, float da, const Tracked& b,
                               float db) {
  Tape* tape = a.tape_ != nullptr ? a.tape_ : b.tape_;
  if (tape == nullptr) return Tracked(value);
  return Tracked(value, tape->push(a.node_, da, b.node_, db), tape);
}

inline Tracked operator+(const Tracked& a, const Tracked& b) {
  return Tracked::record(a.value_ + b.value_, a, 1, b, 1);
}
inline Tracked operator-(const Tracked& a, const Tracked& b) {
  return Tracked::record(a.value_ - b.value_, a, 1, b, -1);
}
inline Tracked operator*(const Tracked& a, const Tracked& b) {
  return Tracked::record(a.value_ * b.value_, a, b.value_, b, a.value_);
}
inline Tracked operator/(const Tracked& a, const Tracked& b) {
  const float quotient = a.value_ / b.value_;
  return Tracked::record(quotient, a, 1 / b.value_, b, -quotient / b.value_);
}
inline Tracked operator-(const Tracked& a) {
  return Tracked::record(-a.value_, a, -1, {}, 0);
}
inline Tracked exp(const Tracked& a) {
  const float e = std::exp(a.value_);
  return Tracked::record(e, a, e, {}, 0);
}
inline Tracked log(const Tracked& a) {
  return Tracked::record(std::log(a.value_), a, 1 / a.value_, {}, 0);
}
// Every base the model raises is positive; derivatives are only formed for tracked operands.
inline Tracked pow(const Tracked& base, const Tracked& exponent) {
  const float p = std::pow(base.value_, exponent.value_);
  const float by_base = base.constant() ? 0 : p * exponent.value_ / base.value_;
  const float by_exponent = exponent.constant() ? 0 : p * std::log(base.value_);
  return Tracked::record(p, base, by_base, exponent, by_exponent);
}

inline Weights<Tracked> Tape::start(const Parameters& w) {
  nodes_.clear();
  std::array<Tracked, parameter_count> values;
  for (std::size_t i = 0; i < parameter_count; ++i) {
    values[i] = Tracked(w[i], push(-1, 0, -1, 0), this);
  }
  return Weights<Tracked>(values);
}

}  // namespace tessalo::core::fsrs
