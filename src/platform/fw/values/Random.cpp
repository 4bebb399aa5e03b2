/*
 * Draws random numbers from a 64-bit Mersenne Twister held in each Random, whose whole sequence
 * follows from its seed. Rnd answers from an installed test source if there is one, otherwise from
 * a single Random created on first use.
 */
#include "platform/fw/values/Random.h"

#include <atomic>
#include <chrono>
#include <utility>

namespace fw {

namespace {

int64_t FreshSeed()
{
    static std::atomic<int64_t> counter{0};
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // The constant is too big for a signed long long, so the product is unsigned and wraps; being
    // odd, it keeps successive counter values distinct.
    return static_cast<int64_t>(now) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15LL);
}

}   // namespace

Random::Random() : Random(FreshSeed()) {}

Random::Random(int64_t seed) { SetSeed(seed); }

void Random::SetSeed(int64_t seed)
{
    seed_ = seed;
    gen_.seed(static_cast<uint64_t>(seed));
}

// 53 random bits scaled by 2^-53: never 1.0, which a floating-point distribution can round to.
double Random::Number() { return static_cast<double>(gen_() >> 11) * 0x1.0p-53; }

int64_t Random::InRange(int64_t min, int64_t max)
{
    if (min > max) std::swap(min, max);
    return std::uniform_int_distribution<int64_t>(min, max)(gen_);
}

int64_t Random::LessThan(int64_t n)
{
    // Returning early keeps the range valid: n = 0 would ask for 0..-1.
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int64_t>(0, n - 1)(gen_);
}

double Random::Gaussian() { return std::normal_distribution<double>(0.0, 1.0)(gen_); }

namespace {
Random& RndGenerator()
{
    static Random generator;
    return generator;
}
std::function<double()>& RndSource()
{
    static std::function<double()> source;
    return source;
}
}   // namespace

double Rnd()
{
    if (RndSource()) return RndSource()();
    return RndGenerator().Number();
}

void SetRndSourceForTesting(std::function<double()> source) { RndSource() = std::move(source); }
void SetRndSeedForTesting(int64_t seed) { RndGenerator().SetSeed(seed); }

}   // namespace fw
