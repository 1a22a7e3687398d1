#include "comm/crlfsplitter.h"

#include "core/nextofchars.h"

namespace zelt {

namespace {

bool IsPrintable(char c) { return c >= ' ' && c <= '~'; }

} // namespace

void CrLfSplitter::TakeRun(std::string_view run)
{
    size_t i = 0;
    while (i < run.size()) {
        std::string& slot = RxCrLfLines[static_cast<size_t>(ringPosition_)];
        if (!collecting_) {
            slot.assign(1, run[i]);
            lineLength_ = 1;
            collecting_ = true;
            ++i;
        }
        // The rest of the run goes in at once up to the longest line; the
        // character beyond it abandons the line.
        const size_t rest = run.size() - i;
        const size_t room = static_cast<size_t>(kMaxLineLength - lineLength_);
        if (rest <= room) {
            slot.append(run.substr(i));
            lineLength_ = static_cast<int16_t>(lineLength_ + rest);
            return;
        }
        i += room + 1;
        collecting_ = false;
    }
}

int16_t CrLfSplitter::Decode(std::string_view chunk, size_t& used, MessageEnds* ends)
{
    const int16_t first = ringPosition_;
    int done = 0;
    size_t i = 0;
    const size_t size = chunk.size();
    NextOfChars<2> lineEnds(chunk, {'\r', '\n'});
    while (i < size && done < kRingSize) {
        // Line ends with no line under way end nothing.
        if (!collecting_) {
            while (i < size && (chunk[i] == '\r' || chunk[i] == '\n')) ++i;
            if (i == size) break;
        }
        // Between here and the next line end only the last run of printable
        // characters counts: any other character abandons what came before
        // it, and the next run starts a line anew in the same slot, so the
        // runs before it would leave nothing behind.
        const size_t end = lineEnds.From(i);
        size_t runEnd = end;
        while (runEnd > i && !IsPrintable(chunk[runEnd - 1])) --runEnd;
        size_t runStart = runEnd;
        while (runStart > i && IsPrintable(chunk[runStart - 1])) --runStart;
        if (runStart > i) collecting_ = false;
        TakeRun(chunk.substr(runStart, runEnd - runStart));
        if (runEnd < end) collecting_ = false;
        if (end == size) {
            i = size;
            break;
        }
        if (collecting_) {
            ringPosition_ = static_cast<int16_t>((ringPosition_ + 1) & (kRingSize - 1));
            if (ends != nullptr) (*ends)[static_cast<size_t>(done)] = end;
            ++done;
            collecting_ = false;
        }
        i = end + 1;
    }
    used = i;
    return done == 0 ? int16_t{0} : static_cast<int16_t>(256 * done + first);
}

} // namespace zelt
