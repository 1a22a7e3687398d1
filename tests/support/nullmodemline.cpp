/*
 * Moves bytes between two fake controls by remembering how much of each end's growing wire has
 * been carried. Carry delivers straight away, while Hold only collects, so that PumpInOneRead can
 * hand over everything in one Receive. Both finish by draining an open sender, whose handler may
 * send more and so feed the next round.
 */
#include "support/nullmodemline.h"

#include <string>

namespace zelt::test {

bool NullModemLine::Carry(FakeCommControl& from, size_t& carried, FakeCommControl& to)
{
    if (from.wire.size() <= carried) return false;
    const std::string bytes = from.wire.substr(carried);
    // Marked before any event is raised, since a handler that pumps again would otherwise carry
    // the same bytes twice.
    carried = from.wire.size();
    total_ += bytes.size();
    if (to.open) to.Receive(bytes);
    // Raised while open only: a closed port has no output to finish.
    if (from.open) from.DrainOutput();
    return true;
}

bool NullModemLine::PumpOnce()
{
    const bool primary = Carry(primaryEnd, primaryCarried_, secondaryEnd);
    // Called apart from the ||, which would skip this end whenever the first had bytes.
    const bool secondary = Carry(secondaryEnd, secondaryCarried_, primaryEnd);
    return primary || secondary;
}

size_t NullModemLine::Pump(int maxRounds)
{
    const size_t before = total_;
    for (int round = 0; round < maxRounds && PumpOnce(); ++round) {
    }
    return total_ - before;
}

bool NullModemLine::Hold(FakeCommControl& from, size_t& carried, std::string& held)
{
    if (from.wire.size() <= carried) return false;
    held += from.wire.substr(carried);
    total_ += from.wire.size() - carried;
    carried = from.wire.size();
    if (from.open) from.DrainOutput();
    return true;
}

size_t NullModemLine::PumpInOneRead(int maxRounds)
{
    const size_t before = total_;
    for (int round = 0; round < maxRounds; ++round) {
        std::string toSecondary;
        std::string toPrimary;
        for (int sending = 0; sending < maxRounds; ++sending) {
            const bool primary = Hold(primaryEnd, primaryCarried_, toSecondary);
            const bool secondary = Hold(secondaryEnd, secondaryCarried_, toPrimary);
            if (!primary && !secondary) break;
        }
        if (toSecondary.empty() && toPrimary.empty()) break;
        // Bytes for a closed end are dropped here, though Hold has already counted them.
        if (!toSecondary.empty() && secondaryEnd.open) secondaryEnd.Receive(toSecondary);
        if (!toPrimary.empty() && primaryEnd.open) primaryEnd.Receive(toPrimary);
    }
    return total_ - before;
}

size_t NullModemLine::Unsent(const FakeCommControl& end) const
{
    const size_t carried = &end == &primaryEnd ? primaryCarried_ : secondaryCarried_;
    return end.wire.size() - carried;
}

} // namespace zelt::test
