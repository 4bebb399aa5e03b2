#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace fw {

// The framework's Random object. A new one is seeded from the clock and a counter, so
// two made in the same instant still differ; setting Seed makes the sequence repeat.
class Random {
public:
    Random();
    explicit Random(int64_t seed);

    int64_t Seed() const { return seed_; }
    void SetSeed(int64_t seed);

    double Number();                             // 0.0 <= n < 1.0
    int64_t InRange(int64_t min, int64_t max);   // min..max inclusive (the bounds may come in either order)
    int64_t LessThan(int64_t n);                 // 0..n-1; 0 when n <= 0
    double Gaussian();                           // normal distribution, mean 0, standard deviation 1

private:
    int64_t seed_ = 0;
    std::mt19937_64 gen_;
};

// The framework's Rnd: 0.0 <= n < 1.0 from one program-wide generator.
double Rnd();

// Test seams: Rnd answers what `source` answers (nil goes back to the generator), or the
// generator starts over from `seed`.
void SetRndSourceForTesting(std::function<double()> source);
void SetRndSeedForTesting(int64_t seed);

}   // namespace fw
