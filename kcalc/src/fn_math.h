// The numeric rules of the mathematical functions, and RAND's generator.
#pragma once

#include <cstdint>

namespace kcalc::math {

// The engine's answer outside the domain of ACOSH and ATANH.
inline constexpr double kOutOfDomain = -1.0;

// x truncated toward zero, kept as a double at every size.
double Trunc(double x);
// The product 2 x 3 x ... up to the largest integer not above x; 1 below 2. Once the product
// has left the double range it is infinite and the count stops there.
double Fact(double x);
// ln(x + sqrt(x^2 + 1)) to full precision at every size, near 0 included.
double Asinh(double x);
// ln(x + sqrt(x^2 - 1)); -1 below 1; as ASINH for arguments too large to square.
double Acosh(double x);
// 0.5 x ln((x + 1) / (1 - x)); -1 when |x| >= 1.
double Atanh(double x);

// The generator of RAND: a 32-bit linear congruence (state x 22695477 + 1), whose draws are bits
// 16 to 30 of the state, 0 to 32767. One generator serves every formula while the library is
// loaded; it is seeded once, when the first RAND of the library's lifetime is parsed.
class RandomGenerator {
  public:
    // Seeds with the 16-bit value when the generator has not been seeded yet.
    void SeedOnce(std::uint16_t seed);
    bool seeded() const { return seeded_; }
    std::uint32_t state() const { return state_; }

    int Draw();
    // A draw reduced by m = x truncated toward zero: 0 to |m| - 1. An x with |x| < 1 leaves
    // nothing to reduce by and gives 0 (a draw is taken all the same).
    double Below(double x);

  private:
    std::uint32_t state_ = 1;
    bool seeded_ = false;
};

RandomGenerator& TheRandomGenerator();

}  // namespace kcalc::math
