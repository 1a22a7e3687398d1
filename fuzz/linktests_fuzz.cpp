// The link test's and the array test's plain work:
// - the time table for any rate, block count and delay keeps its order: the
//   response limit is never below the next-request count, which is never
//   below the expected transmission, and quick next says the delay is shorter;
// - the received lines, cut as the port cuts them, count as blocks exactly
//   when they hold the whole pattern;
// - any kept pattern index and bar value give a burst of 1 to 4096 bytes that
//   fits the buffer; stamping bursts writes only inside it, counts every
//   packet, and random data holds no 0 byte.
//
// Input: rate (4 bytes), blocks (2), delay (4), pattern index (4), bar value
// (4), first packet number (4), bursts (1), then the received stream, which
// also feeds the random draws.
#include "comm/crlfsplitter.h"
#include "comm/textcommands.h"
#include "core/randomsource.h"
#include "fuzzsupport.h"
#include "linkpacket/linktestdata.h"

#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

// Draws from the input's bytes, over and over.
class BytesRandom : public RandomSource {
public:
    explicit BytesRandom(std::string_view bytes) : bytes_(bytes) {}
    double Next() override
    {
        if (bytes_.empty()) return 0;
        return static_cast<unsigned char>(bytes_[next_++ % bytes_.size()]) / 256.0;
    }

private:
    std::string_view bytes_;
    size_t next_ = 0;
};

void CheckTiming(int32_t baud, int16_t blocks, int32_t delayMs)
{
    const LinkTestTiming t = LinkTestTimes(baud, blocks, delayMs);
    FUZZ_CHECK(t.baseTicks >= 1 && t.totalTicks >= t.baseTicks && t.delayTicks >= 0);
    FUZZ_CHECK(t.nextRequestTicks >= t.totalTicks && t.nextRequestTicks >= t.delayTicks);
    FUZZ_CHECK(t.responseLimitTicks >= t.nextRequestTicks);
    FUZZ_CHECK(t.quickNext == (t.delayTicks < t.totalTicks));
}

void CheckLines(std::string_view stream)
{
    CrLfSplitter splitter;
    FeedCrLfSplitter(splitter, stream, [](const std::string& text) {
        const std::string line = text + "\r\n";
        FUZZ_CHECK(IsBlockLine(line) == (line.find(BlockTestPattern) != std::string::npos));
    });
}

void CheckBursts(int32_t index, int32_t bar, int64_t counter, int bursts, std::string_view draws)
{
    std::vector<int16_t> array(kTestArraySize, 0);
    const int32_t type = ValidArrayType(index);
    FUZZ_CHECK(type >= 0 && type < kTestArrayTypeCount);
    const int16_t size = BuildTestArray(array, index);
    FUZZ_CHECK(size == 58 || size == 54 || size == 16);
    const BurstShape shape = ArrayBurstShape(size, bar);
    FUZZ_CHECK(shape.packetSize == size);
    FUZZ_CHECK(shape.packetsPerBurst >= 1 && shape.packetsPerBurst <= shape.maxPacketsPerBurst);
    const int length = shape.packetsPerBurst * shape.packetSize;
    FUZZ_CHECK(length >= 1 && length <= kTestArraySize);
    BytesRandom random(draws);
    for (int burst = 0; burst < bursts; ++burst) {
        const int64_t before = counter;
        StampBurst(array, type, shape, counter, random);
        FUZZ_CHECK(counter == before + shape.packetsPerBurst);
        for (int i = 0; i < length; ++i) {
            const int16_t b = array[static_cast<size_t>(i)];
            FUZZ_CHECK(b >= 0 && b <= 255);
            if (type == kRandomData) FUZZ_CHECK(b != 0);
        }
        if (type == kAsciiPattern || type == kNumberPattern)
            for (int k = 0; k < shape.packetsPerBurst; ++k) {
                const size_t at = static_cast<size_t>(k * shape.packetSize);
                for (size_t d = 0; d < 3; ++d) FUZZ_CHECK(array[at + d] >= '0' && array[at + d] <= '9');
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const auto baud = static_cast<int32_t>(in.Long());
    const auto blocks = static_cast<int16_t>(in.Word());
    const auto delayMs = static_cast<int32_t>(in.Long());
    const auto index = static_cast<int32_t>(in.Long());
    const auto bar = static_cast<int32_t>(in.Long());
    const int64_t counter = in.Long();
    const int bursts = in.Byte() % 8;
    const std::string_view stream = in.Rest();

    CheckTiming(baud, blocks, delayMs);
    CheckLines(stream);
    CheckBursts(index, bar, counter, bursts, stream);
    return 0;
}
