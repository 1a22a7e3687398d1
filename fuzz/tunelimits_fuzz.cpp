// The tuning limits file: the input read as "tune.ini" into the limits, under
// the locale separator the first byte chooses. Every value read is a number
// that has a written form; limits written and read again are written the same
// way a second time (a written file reads back to itself), and a file without
// a single key of ours leaves the defaults.
//
// Input: a byte (bit 0: "," as the locale's decimal separator, else "."), then
// the file's contents.
#include "core/localeinfo.h"
#include "fuzzsupport.h"
#include "model/tunelimits.h"

#include <cmath>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zelt;
    using namespace zelt::fuzz;
    // Whatever the input, the layer's parsed copies go when it ends.
    const zelt::fuzz::ParsedFilesDroppedAtEnd dropParsed;

    InputReader in(data, size);
    SetLocaleSeparators((in.Byte() & 1) != 0 ? "," : ".", "-");
    const std::string path = WriteScratchFile("tune.ini", in.Rest());

    TuneLimits limits;
    ReadTuneLimits(limits, path);
    for (const float value : {limits.TcxoDcLevelVolts, limits.PowerCalToleranceWatts, limits.PowerWatts,
                              limits.RxGainAudioGenLevelVrms, limits.PowerCalVerifyToleranceWatts})
        FUZZ_CHECK(std::isfinite(value));

    const std::string first = ScratchFolder() + "/first.ini";
    const std::string second = ScratchFolder() + "/second.ini";
    std::remove(first.c_str());
    std::remove(second.c_str());
    FUZZ_CHECK(WriteTuneLimits(limits, first));
    TuneLimits reread;
    ReadTuneLimits(reread, first);
    FUZZ_CHECK(WriteTuneLimits(reread, second));
    TuneLimits again;
    ReadTuneLimits(again, second);
    FUZZ_CHECK(again == reread);
    return 0;
}
