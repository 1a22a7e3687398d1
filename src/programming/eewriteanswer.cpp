/*
 * Tracks one "EEWRITE" from sending to outcome: the caller starts it with Send, passes each reply
 * to Line and calls Repeat when told to.
 */
#include "programming/eewriteanswer.h"

#include "comm/textcommands.h"
#include "programming/modemreading.h"

namespace zelt {

namespace {
constexpr std::string_view kBadChecksum = "BAD RF EEPROM CHECKSUM";
} // namespace

void EeWriteAnswer::Send()
{
    Reset();
    SendModemCommand("EEWRITE");
}

void EeWriteAnswer::Repeat()
{
    acks_ = 0;
    ++repeats_;
    SendModemCommand("EEWRITE");
}

EeWriteAnswer::Outcome EeWriteAnswer::Line(std::string_view line)
{
    if (IsAck(line)) {
        if (++acks_ < 2) return kFirstAck;
        Reset(); // the next write may be repeated three times again
        return kWritten;
    }
    if (line.find(kBadChecksum) == std::string_view::npos) return kOtherLine;
    acks_ = 0;
    // With repeats_ at 0, 1 or 2 another repeat is due; at 3 it fails.
    if (repeats_ < kMaxRepeats) return kRepeatDue;
    Reset();
    return kFailed;
}

} // namespace zelt
