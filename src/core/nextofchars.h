// Finding the next of a few characters in a chunk that is walked forward: each
// character is looked for with memchr and where it was found is kept, so the
// chunk is searched through once for each character however often it is asked.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace zelt {

template <size_t N>
class NextOfChars {
public:
    NextOfChars(std::string_view chunk, std::array<char, N> chars) : chunk_(chunk), chars_(chars) { next_.fill(kNotSearched); }

    // The position of the first of the characters at or after `from`, else the
    // chunk's size. `from` may not go back.
    size_t From(size_t from)
    {
        size_t first = chunk_.size();
        for (size_t k = 0; k < N; ++k) {
            if (next_[k] == kNotSearched || next_[k] < from) {
                const void* hit = from < chunk_.size() ? std::memchr(chunk_.data() + from, chars_[k], chunk_.size() - from) : nullptr;
                next_[k] = hit ? static_cast<size_t>(static_cast<const char*>(hit) - chunk_.data()) : chunk_.size();
            }
            first = std::min(first, next_[k]);
        }
        return first;
    }

private:
    static constexpr size_t kNotSearched = std::string_view::npos;
    std::string_view chunk_;
    std::array<char, N> chars_;
    std::array<size_t, N> next_;
};

} // namespace zelt
