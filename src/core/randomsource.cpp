/*
 * Draws pseudo-random numbers through one shared pointer: RandomBelow scales whatever source
 * CurrentRandom returns, so SetRandomSource decides where later draws come from.
 */
#include "core/randomsource.h"

#include <chrono>
#include <cmath>
#include <random>

namespace zelt {

namespace {

class ClockSeededRandom : public RandomSource {
public:
    ClockSeededRandom()
        : engine_(static_cast<std::mt19937::result_type>(
              std::chrono::system_clock::now().time_since_epoch().count()))
    {
    }
    double Next() override { return std::generate_canonical<double, 32>(engine_); }

private:
    std::mt19937 engine_;
};

RandomSource* installed = nullptr;

} // namespace

RandomSource& CurrentRandom()
{
    if (installed != nullptr) return *installed;
    // Built at the first call that finds nothing installed, and kept from then on, so going back
    // to it continues its sequence instead of reseeding.
    static ClockSeededRandom fallback;
    return fallback;
}

void SetRandomSource(RandomSource* source) { installed = source; }

int32_t RandomBelow(int32_t count)
{
    if (count <= 0) return 0;
    double value = CurrentRandom().Next();
    if (!(value >= 0.0)) value = 0.0; // a source answering NaN or below 0
    // With count 6, a draw of 0.99 gives 5.94 and floors to 5.
    const double scaled = std::floor(value * static_cast<double>(count));
    if (scaled >= static_cast<double>(count)) return count - 1; // generate_canonical may give 1.0
    return static_cast<int32_t>(scaled);
}

} // namespace zelt
