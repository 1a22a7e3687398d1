// S-records and the modem's reply records:
// - a stream decoded as one chunk and cut into pieces gives the same records,
//   and every piece is taken whole;
// - a record body built from the stream's bytes, with its letter and a type
//   of the body's address width in front, decodes to exactly that record.
//
// Input: the address (4 bytes), the length (2 bytes, signed), the letter, the
// type, the cut plan, then the stream.
#include "comm/rxtables.h"
#include "comm/srecord.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

struct Record {
    int16_t letter;
    int16_t type;
    int16_t count;
    int32_t address;
    std::vector<int16_t> data; // the bytes the count gives, as held
    bool operator==(const Record&) const = default;
};

void Feed(SRecordDecoder& decoder, SRecordDecoder::Ring ring, std::string_view chunk, std::vector<Record>& out)
{
    FeedRingDecoder(decoder, ring, chunk, [&](const RxSRecord& r) {
        const size_t held = static_cast<size_t>(std::clamp<int>(r.count, 0, kRxSRecordDataSize));
        out.push_back({r.letter, r.type, r.count, r.address,
                       std::vector<int16_t>(r.data.begin(), r.data.begin() + static_cast<std::ptrdiff_t>(held))});
    });
}

std::vector<Record> DecodeWhole(std::string_view chunk)
{
    std::array<RxSRecord, kRxRingSize> ring{};
    SRecordDecoder decoder;
    std::vector<Record> out;
    Feed(decoder, ring, chunk, out);
    return out;
}

// The low `digits` hex digits of a value, each taken from the quotient
// truncated toward zero, read back as a number.
int32_t LowDigits(int32_t value, int digits)
{
    int64_t result = 0;
    for (int k = 0; k < digits; ++k) result |= ((int64_t{value} / (int64_t{1} << (4 * k))) & 15) << (4 * k);
    return static_cast<int32_t>(result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const auto address = static_cast<int32_t>(in.Long());
    const auto messLen = static_cast<int16_t>(in.Word());
    const char letter = static_cast<char>('A' + in.Byte() % 26);
    const uint8_t typeByte = in.Byte();
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    // Whole and in pieces.
    {
        std::array<RxSRecord, kRxRingSize> ring{};
        SRecordDecoder decoder;
        std::vector<Record> pieces;
        for (std::string_view piece : Pieces(stream, plan)) Feed(decoder, ring, piece, pieces);
        FUZZ_CHECK(DecodeWhole(stream) == pieces);
    }

    // Built and decoded again. The bytes go in as signed values, which the
    // builder takes modulo 256.
    {
        std::vector<int16_t> buffer;
        for (char c : stream) buffer.push_back(static_cast<int8_t>(c));
        const std::string body = BuildSRecordBody(address, buffer, messLen);
        FUZZ_CHECK(body.size() % 2 == 0 && body.size() >= 8);
        FUZZ_CHECK(std::all_of(body.begin(), body.end(),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }));

        const int length = std::max<int>(messLen, 0);
        const bool wide = int64_t{address} + length > 65535;
        const int overhead = wide ? 4 : 3;
        const int n = std::min(length + overhead, 255);
        FUZZ_CHECK(body.size() == 2 * static_cast<size_t>(n + 1));
        // Type 2 has the three-byte address; of the others, 8 has one byte.
        static constexpr char kNarrowTypes[] = "0134567 9";
        char type = wide ? '2' : kNarrowTypes[typeByte % 9];
        if (type == ' ') type = '1';

        Record expected{letter, static_cast<int16_t>(type - '0'), static_cast<int16_t>(n - overhead),
                        LowDigits(address, wide ? 6 : 4), {}};
        for (int k = 0; k < n - overhead; ++k) {
            expected.data.push_back(static_cast<int16_t>(k < static_cast<int>(buffer.size()) ? buffer[static_cast<size_t>(k)] & 255 : 0));
        }
        FUZZ_CHECK(DecodeWhole(std::string(1, letter) + type + body) == std::vector<Record>{expected});
    }
    return 0;
}
