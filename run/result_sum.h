// The sums behind every result of a screening level: ratio sums at Level 1,
// doses at Levels 2 to 4. Each is kept as the level computes it, in a
// 4-byte real, and beside it the same terms in an 8-byte real. As long as
// the 4-byte sum is a number, it is the result, so that every ordinary
// result stays what the 4-byte arithmetic gives; when a huge input takes it
// beyond the 4-byte range, the 8-byte sum is the result instead of an
// infinity.
#pragma once

#include <cmath>

namespace talven {

struct ResultSum {
  float single = 0.0f;  // the sum in 4-byte reals, as the level forms it
  double wide = 0.0;    // the same terms in 8-byte reals

  ResultSum() = default;
  ResultSum(double value) : single(static_cast<float>(value)), wide(value) {}  // NOLINT: a result as a number

  // A term formed in 4-byte reals, and the same term formed in 8-byte reals
  // (different when the 4-byte one overflowed).
  void Add(float singleTerm, double wideTerm) {
    single += singleTerm;
    wide += wideTerm;
  }
  // A term formed in 8-byte reals and rounded into the 4-byte sum.
  void AddRounded(double term) {
    single = static_cast<float>(static_cast<double>(single) + term);
    wide += term;
  }
  void Scale(float factor) {
    single *= factor;
    wide *= static_cast<double>(factor);
  }
  ResultSum& operator+=(const ResultSum& other) {
    single += other.single;
    wide += other.wide;
    return *this;
  }

  // The result: the 4-byte sum while it is finite, else the 8-byte sum.
  double Value() const { return std::isfinite(single) ? static_cast<double>(single) : wide; }
  operator double() const { return Value(); }
};

}  // namespace talven
