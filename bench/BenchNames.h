#pragma once

// Names for the sorting benchmarks: 4 to 24 letters in mixed case (so a case-blind order has
// work to do) and a numbered extension, the same sequence for every run with the same seed.

#include <random>
#include <string>

inline std::string MixedCaseName(std::mt19937& rng, int i)
{
    std::uniform_int_distribution<int> letter(0, 25), len(4, 24);
    std::string name;
    const int n = len(rng);
    for (int k = 0; k < n; ++k) name += char((k % 3 == 0 ? 'A' : 'a') + letter(rng));
    return name + "." + std::to_string(i % 97);
}
