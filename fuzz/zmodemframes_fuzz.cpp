// ZMODEM framing:
// - a stream read as one chunk and cut into pieces gives the same events
//   (headers, subpackets, bad frames, cancels);
// - a header and, for a type that carries data, the stream's bytes as
//   subpackets, built by the encoder, read back as exactly that header and
//   those subpackets.
//
// Input: a flag byte (bit 0: escape control characters; bit 1: binary
// header, else hex; bit 2: CRC-32 with a binary header; bits 4 and 5: the
// last subpacket's end), the block size (1 byte, in units of 32), the header
// type and its four bytes, the cut plan, then the stream.
#include "fuzzsupport.h"
#include "platform/zmodemframes.h"

#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;
using namespace zelt::zmodem;

struct Event {
    Reader::Event kind = Reader::Event::None;
    uint8_t type = 0;
    std::array<uint8_t, 4> bytes{};
    bool crc32 = false;
    std::string data;
    uint8_t end = 0;
    bool operator==(const Event&) const = default;
};

void Feed(Reader& reader, std::string_view chunk, std::vector<Event>& out)
{
    while (!chunk.empty()) {
        size_t used = 0;
        const Reader::Event kind = reader.Read(chunk, used);
        FUZZ_CHECK(used > 0 && used <= chunk.size());
        chunk.remove_prefix(used);
        if (kind == Reader::Event::None) {
            FUZZ_CHECK(chunk.empty());
            continue;
        }
        Event e;
        e.kind = kind;
        if (kind == Reader::Event::Header) {
            e.type = reader.header().type;
            e.bytes = reader.header().bytes;
            e.crc32 = reader.headerCrc32();
        } else if (kind == Reader::Event::Data) {
            FUZZ_CHECK(reader.data().size() <= kMaxSubpacket);
            e.data = reader.data();
            e.end = reader.end();
        }
        out.push_back(e);
    }
}

bool CarriesData(uint8_t type) { return type == ZSINIT || type == ZFILE || type == ZDATA || type == ZCOMMAND; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const uint8_t flags = in.Byte();
    const size_t blockSize = std::min<size_t>(32 * (size_t{in.Byte()} + 1), kMaxSubpacket);
    Header header;
    header.type = in.Byte();
    for (uint8_t& b : header.bytes) b = in.Byte();
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    // Whole and in pieces.
    {
        Reader a, b;
        std::vector<Event> whole, pieces;
        Feed(a, stream, whole);
        for (std::string_view piece : Pieces(stream, plan)) Feed(b, piece, pieces);
        FUZZ_CHECK(whole == pieces);
    }

    // Encoded and read again.
    {
        const bool binary = (flags & 2) != 0;
        const bool crc32 = binary && (flags & 4) != 0;
        static constexpr uint8_t kEnds[] = {ZCRCE, ZCRCG, ZCRCQ, ZCRCW};
        const uint8_t lastEnd = kEnds[(flags >> 4) & 3];
        Encoder encoder;
        encoder.SetEscapeControls((flags & 1) != 0);
        std::string wire;
        std::vector<Event> expected;
        if (binary) {
            encoder.AppendBinaryHeader(wire, header, crc32);
        } else {
            encoder.AppendHexHeader(wire, header);
        }
        expected.push_back({Reader::Event::Header, header.type, header.bytes, crc32, {}, 0});
        if (CarriesData(header.type)) {
            size_t at = 0;
            do {
                const std::string_view block = stream.substr(at, blockSize);
                at += block.size();
                const uint8_t end = at < stream.size() ? ZCRCG : lastEnd;
                encoder.AppendSubpacket(wire, block, end, crc32);
                expected.push_back({Reader::Event::Data, 0, {}, false, std::string(block), end});
            } while (at < stream.size());
        }
        Reader reader;
        std::vector<Event> got;
        Feed(reader, wire, got);
        FUZZ_CHECK(got == expected);
    }
    return 0;
}
