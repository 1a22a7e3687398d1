// Two fake comm controls joined like a null-modem cable: what one end sends is
// what the other end receives. Nothing moves by itself: Pump carries the bytes
// each end has sent across, and then empties that end's output, which raises
// its transmit-complete, as a line that has sent everything does. The bytes a
// closed end is sent are lost. Every byte an end ever sent stays in its `wire`.
#pragma once

#include "support/fakecommcontrol.h"

#include <cstddef>
#include <string>

namespace zelt::test {

class NullModemLine {
public:
    FakeCommControl primaryEnd;
    FakeCommControl secondaryEnd;

    // Carries the bytes across and raises transmit-complete, end by end,
    // until neither end has anything left to send or `maxRounds` rounds have
    // passed (a sender that answers every transmit-complete never stops by
    // itself). Returns the number of bytes carried.
    size_t Pump(int maxRounds = 1000);

    // One round: each end's unsent bytes to the other end, then its
    // transmit-complete; false when neither end had anything to send.
    bool PumpOnce();

    // As Pump, but as a line on which what an end sends arrives faster than
    // the other end reads: each end's output finishes at once (its
    // transmit-complete is raised, so a sender may go on), and what it sent
    // meanwhile reaches the other end in one read once it sends no more.
    // Returns the number of bytes carried.
    size_t PumpInOneRead(int maxRounds = 1000);

    // The bytes an end has sent that Pump has not carried across yet.
    size_t Unsent(const FakeCommControl& end) const;

private:
    bool Carry(FakeCommControl& from, size_t& carried, FakeCommControl& to);
    // Takes an end's unsent bytes into `held` and raises its transmit-complete.
    bool Hold(FakeCommControl& from, size_t& carried, std::string& held);

    size_t primaryCarried_ = 0;
    size_t secondaryCarried_ = 0;
    size_t total_ = 0;
};

} // namespace zelt::test
