// The CR/LF line splitter of one port: cuts received chunks into lines of
// printable characters (" " to "~"), kept in a ring of 32 slots. A line ends at
// CR or LF (empty lines are skipped); any other character abandons the line
// under way, and so does a line longer than 8192 characters. The state carries
// over from chunk to chunk; the port object drops the line under way when the
// port opens.
#pragma once

#include "comm/rxtables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

class CrLfSplitter {
public:
    static constexpr int kRingSize = 32;
    static constexpr int kMaxLineLength = 8192;

    // Splits the chunk until it ends or 32 lines are complete; `used` tells how
    // many characters were taken, and `ends`, when given, where each line ended
    // (its CR or LF). The result is 0 when no line was completed, else 256 x
    // the count + the ring position of the first new line.
    int16_t Decode(std::string_view chunk, size_t& used, MessageEnds* ends = nullptr);

    // The line in a ring position (0 to 31).
    const std::string& Line(int position) const { return RxCrLfLines[static_cast<size_t>(position & (kRingSize - 1))]; }
    int16_t RingPosition() const { return ringPosition_; }
    // Abandons the line under way; the ring is kept.
    void DropLineUnderWay() { collecting_ = false; }

private:
    // Takes a run of printable characters into the line under way, or starts
    // one; a run past the longest line abandons it at the character beyond.
    void TakeRun(std::string_view run);

    // Slots 0 to 31 form the ring; slot 32 is never used.
    std::array<std::string, kRingSize + 1> RxCrLfLines;
    bool collecting_ = false;
    int16_t lineLength_ = 0;
    int16_t ringPosition_ = 0;
};

} // namespace zelt
