// Pseudo-random numbers for the test windows (signal plots, random packet and
// array data). The program draws from one current source: by default a
// generator seeded from the clock at first use; tests install their own so
// every draw is known.
#pragma once

#include <cstdint>

namespace zelt {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A number in [0, 1).
    virtual double Next() = 0;
};

// The current source: the installed one, or the clock-seeded default.
RandomSource& CurrentRandom();
// Installs a source (nullptr: the default again). The caller keeps it alive
// while it is installed.
void SetRandomSource(RandomSource* source);

// A whole number from 0 to count - 1 from the current source (0 when count
// is 0 or less).
int32_t RandomBelow(int32_t count);

} // namespace zelt
