// Damaged copies of a good file: every shorter prefix, and copies with random bytes changed.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

// Calls fn with each prefix of good (every length below its own), then with `flips`
// copies in each of which a few bytes at random places got random values.
template <class Fn>
void ForEachDamaged(const std::vector<uint8_t>& good, Fn fn, int flips = 300)
{
    for (size_t n = 0; n < good.size(); ++n)
        fn(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
    if (good.empty())
        return;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<size_t> at(0, good.size() - 1);
    std::uniform_int_distribution<int> value(0, 255), count(1, 4);
    for (int k = 0; k < flips; ++k) {
        std::vector<uint8_t> bad = good;
        for (int c = count(rng); c > 0; --c)
            bad[at(rng)] = static_cast<uint8_t>(value(rng));
        fn(bad);
    }
}
