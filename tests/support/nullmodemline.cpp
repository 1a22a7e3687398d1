#include "support/nullmodemline.h"

#include <string>

namespace zelt::test {

bool NullModemLine::Carry(FakeCommControl& from, size_t& carried, FakeCommControl& to)
{
    if (from.wire.size() <= carried) return false;
    const std::string bytes = from.wire.substr(carried);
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

size_t NullModemLine::Unsent(const FakeCommControl& end) const
{
    const size_t carried = &end == &primaryEnd ? primaryCarried_ : secondaryCarried_;
    return end.wire.size() - carried;
}

} // namespace zelt::test
