#pragma once
// The periodic terms of the Moon's position and of the lunar phases, as the
// published tables give them (LunarTerms.cpp).

#include <array>
#include <cstdint>

namespace LunarTerms {

// One row of Table 47.A: multipliers of D, M, M', F and the two coefficients.
struct Term47A {
  std::int8_t D, M, Mp, F;
  std::int32_t SigmaL, SigmaR;
};

// One row of Table 47.B.
struct Term47B {
  std::int8_t D, M, Mp, F;
  std::int32_t SigmaB;
};

// One correction of a lunar phase: coefficient (days), power of E (0, 1 or 2)
// and the multipliers of M, M', F and Omega.
struct Term49 {
  double Coefficient;
  std::int8_t EPower, M, Mp, F, Omega;
};

extern const std::array<Term47A, 60> Table47A;
extern const std::array<Term47B, 60> Table47B;
extern const std::array<Term49, 25> NewMoonTerms;
extern const std::array<Term49, 25> FullMoonTerms;
extern const std::array<Term49, 25> QuarterTerms;
extern const std::array<Term49, 6> QuarterWTerms;

} // namespace LunarTerms
