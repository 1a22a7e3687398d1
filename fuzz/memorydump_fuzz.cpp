// The memory dump read fed with reply records from the line:
// - the state stays one of the seven, and a dump never counts more data
//   records than complete it;
// - the bytes of a data record that is taken land in its dump at its address,
//   and a record that is not taken changes neither dump.
//
// Input: a time-out period (a record count, 0 never), the cut plan, then the
// stream. A read begins at the start and again whenever one has ended.
#include "comm/rxtables.h"
#include "comm/srecord.h"
#include "fuzzsupport.h"
#include "model/memorydump.h"

#include <algorithm>
#include <array>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

void Take(MemoryDumpRead& dumps, const RxSRecord& slot)
{
    const int32_t stateBefore = dumps.State();
    const MemoryDumpRead::EepromDump eeprom = dumps.Eeprom();
    const MemoryDumpRead::RamDump ram = dumps.Ram();
    const DumpRecord record{slot.letter, slot.type, slot.count, slot.address, slot.data};
    const DumpStep step = dumps.Take(record);

    FUZZ_CHECK(dumps.State() >= kMemIdle && dumps.State() <= kMemRamFinal);
    FUZZ_CHECK(dumps.ReceivedRecords() <= dumps.ExpectedRecords() || dumps.State() == kMemIdle);
    const bool data = step == DumpStep::Restart && slot.type == 1;
    if (!data) {
        FUZZ_CHECK(dumps.Eeprom() == eeprom && dumps.Ram() == ram);
        return;
    }
    const bool intoEeprom = stateBefore == kMemEeprom;
    FUZZ_CHECK(intoEeprom || stateBefore == kMemRam);
    FUZZ_CHECK(intoEeprom ? dumps.Ram() == ram : dumps.Eeprom() == eeprom);
    const size_t size = intoEeprom ? eeprom.size() : ram.size();
    FUZZ_CHECK(slot.address >= 0 && int64_t{slot.address} + slot.count <= static_cast<int64_t>(size));
    for (int k = 0; k < std::min<int>(slot.count, kRxSRecordDataSize); ++k) {
        const size_t at = static_cast<size_t>(slot.address + k);
        const uint8_t held = intoEeprom ? dumps.Eeprom()[at] : dumps.Ram()[at];
        FUZZ_CHECK(held == (slot.data[static_cast<size_t>(k)] & 255));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const uint8_t timeoutEvery = in.Byte();
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    MemoryDumpRead dumps;
    dumps.Clear();
    dumps.Begin();
    std::array<RxSRecord, kRxRingSize> ring{};
    SRecordDecoder decoder;
    int records = 0;
    for (std::string_view piece : Pieces(stream, plan)) {
        FeedRingDecoder(decoder, SRecordDecoder::Ring(ring), piece, [&](const RxSRecord& slot) {
            Take(dumps, slot);
            if (timeoutEvery != 0 && ++records % timeoutEvery == 0) dumps.TimedOut();
            if (dumps.State() == kMemIdle) dumps.Begin();
        });
    }
    return 0;
}
