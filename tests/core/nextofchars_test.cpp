// The next-of-characters search against a plain search from each position, on
// texts where the characters stand at every byte, close together and far
// apart, walked forward in steps of every size.
#include "core/nextofchars.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zelt {
namespace {

TEST(NextOfChars, FindsWhatAPlainSearchFindsHoweverDenseTheCharactersStand)
{
    const std::string wanted = "\x01\x06\x15";
    std::mt19937 random(3);
    // One in `spacing` characters is one of the wanted ones.
    for (unsigned spacing : {1u, 2u, 7u, 17u, 40u, 1000u}) {
        std::string text(3000, 'x');
        for (char& c : text) {
            if (random() % spacing == 0) c = wanted[random() % wanted.size()];
        }
        for (size_t step : {size_t{1}, size_t{3}, size_t{16}, size_t{50}}) {
            NextOfChars<3> next(text, {wanted[0], wanted[1], wanted[2]});
            size_t from = 0;
            while (from <= text.size()) {
                const size_t plain = std::min(text.find_first_of(wanted, from), text.size());
                const size_t found = next.From(from);
                ASSERT_EQ(found, plain) << spacing << " " << step << " " << from;
                // Walk on to the hit, as the decoders do, or by the step.
                from = (random() & 1) != 0 && found < text.size() ? found + 1 : from + step;
            }
        }
    }
}

} // namespace
} // namespace zelt
