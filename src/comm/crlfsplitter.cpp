#include "comm/crlfsplitter.h"

namespace zelt {

namespace {

enum CharClass : unsigned char { kOther, kPrintable, kLineEnd };

constexpr std::array<CharClass, 256> MakeClasses()
{
    std::array<CharClass, 256> classes{};
    for (int c = ' '; c <= '~'; ++c) classes[static_cast<size_t>(c)] = kPrintable;
    classes['\r'] = kLineEnd;
    classes['\n'] = kLineEnd;
    return classes;
}

constexpr std::array<CharClass, 256> kClasses = MakeClasses();

CharClass ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

} // namespace

int16_t CrLfSplitter::Decode(std::string_view chunk, size_t& used)
{
    const int16_t first = ringPosition_;
    int done = 0;
    size_t i = 0;
    const size_t size = chunk.size();
    while (i < size && done < kRingSize) {
        const CharClass kind = ClassOf(chunk[i]);
        if (kind == kOther) {
            collecting_ = false;
            ++i;
            continue;
        }
        std::string& slot = RxCrLfLines[static_cast<size_t>(ringPosition_)];
        if (kind == kLineEnd) {
            if (collecting_) {
                ringPosition_ = static_cast<int16_t>((ringPosition_ + 1) & (kRingSize - 1));
                ++done;
                collecting_ = false;
            }
            ++i;
            continue;
        }
        if (!collecting_) {
            slot.assign(1, chunk[i]);
            lineLength_ = 1;
            collecting_ = true;
            ++i;
        }
        // The run of printable characters that follows, appended at once up to
        // the longest line; the character beyond it abandons the line.
        size_t end = i;
        while (end < size && ClassOf(chunk[end]) == kPrintable) ++end;
        const size_t room = static_cast<size_t>(kMaxLineLength - lineLength_);
        if (end - i <= room) {
            slot.append(chunk.substr(i, end - i));
            lineLength_ = static_cast<int16_t>(lineLength_ + (end - i));
            i = end;
        } else {
            i += room + 1;
            collecting_ = false;
        }
    }
    used = i;
    return done == 0 ? int16_t{0} : static_cast<int16_t>(256 * done + first);
}

} // namespace zelt
