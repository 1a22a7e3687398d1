// Finding the next of a few characters in a chunk that is walked forward: each
// character is looked for with memchr and where it was found is kept, so the
// chunk is searched through once for each character however often it is asked.
// Where the characters stand close together, the few characters ahead are
// looked at one by one first: a call of memchr for each hit would cost more.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zelt {

template <size_t N>
class NextOfChars {
public:
    NextOfChars(std::string_view chunk, std::array<char, N> chars) : chunk_(chunk), chars_(chars)
    {
        next_.fill(kNotSearched);
        for (char c : chars) {
            const auto b = static_cast<unsigned char>(c);
            wanted_[b >> 6] |= uint64_t{1} << (b & 63);
        }
    }

    // The position of the first of the characters at or after `from`, else the
    // chunk's size. `from` may not go back.
    size_t From(size_t from)
    {
        const size_t size = chunk_.size();
        // Where the characters stand at every position, the first look finds one.
        if (from < size && IsOne(chunk_[from])) return from;
        // What was found before still holds where it lies at or after `from`.
        size_t first = size;
        bool stale = false;
        for (size_t k = 0; k < N; ++k) {
            if (next_[k] != kNotSearched && next_[k] >= from) {
                first = std::min(first, next_[k]);
            } else {
                stale = true;
            }
        }
        if (!stale) return first;
        // A look at the characters just ahead, up to what is known already.
        const size_t near = std::min(first, from + kNear);
        if (near <= from) return first;
        for (size_t i = from + 1; i < near; ++i) {
            if (IsOne(chunk_[i])) return i;
        }
        if (near == first) return first;
        for (size_t k = 0; k < N; ++k) {
            if (next_[k] != kNotSearched && next_[k] >= from) continue;
            const void* hit = std::memchr(chunk_.data() + near, chars_[k], size - near);
            next_[k] = hit ? static_cast<size_t>(static_cast<const char*>(hit) - chunk_.data()) : size;
            first = std::min(first, next_[k]);
        }
        return first;
    }

private:
    static constexpr size_t kNotSearched = std::string_view::npos;
    // How many characters ahead are looked at one by one.
    static constexpr size_t kNear = 16;

    bool IsOne(char c) const
    {
        const auto b = static_cast<unsigned char>(c);
        return ((wanted_[b >> 6] >> (b & 63)) & 1) != 0;
    }

    std::string_view chunk_;
    std::array<char, N> chars_;
    std::array<size_t, N> next_;
    // The characters as a set of 256 bits.
    std::array<uint64_t, 4> wanted_{};
};

} // namespace zelt
