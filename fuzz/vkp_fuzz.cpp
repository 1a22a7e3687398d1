// VKP frames:
// - a stream decoded as one chunk and cut into pieces gives the same messages,
//   and every piece is taken whole;
// - a frame built from the stream as data, with the unit id, function and port
//   of the input, decodes to exactly that message (where such a frame can
//   carry it: a port digit, a lower-case function and data that fit; data
//   holding EOT or DLE make the frame transparent).
//
// Input: the unit id (4 bytes) and its kind, the function, the port (signed),
// the cut plan, then the stream.
#include "comm/rxtables.h"
#include "comm/vkpframe.h"
#include "fuzzsupport.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

struct Message {
    double id;
    int16_t port;
    int16_t func;
    bool transparent;
    std::string data;
    bool operator==(const Message&) const = default;
};

void Feed(VkpDecoder& decoder, VkpDecoder::Ring ring, std::string_view chunk, std::vector<Message>& out)
{
    FeedRingDecoder(decoder, ring, chunk, [&](const RxVkpMessage& m) {
        FUZZ_CHECK(m.data.size() <= VkpDecoder::kMaxData);
        out.push_back({m.id, m.port, m.func, m.transparent, m.data});
    });
}

std::vector<Message> DecodeWhole(std::string_view chunk)
{
    std::array<RxVkpMessage, kRxRingSize> ring{};
    VkpDecoder decoder;
    std::vector<Message> out;
    Feed(decoder, ring, chunk, out);
    return out;
}

// The unit id a frame's letters stand for: the low 32 bits of the id taken to
// a whole number (halves to even); no letters, 0, for an id below 0 or NaN.
double LetterId(double id)
{
    if (!(id >= 0)) return 0;
    return std::fmod(std::nearbyint(id), 4294967296.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const uint32_t idBits = in.Long();
    double id = idBits;
    switch (in.Byte() & 7) {
    case 1: id = -1.0 - idBits; break;
    case 2: id = idBits + 0.5; break;
    case 3: id = idBits * 65536.0; break;
    case 4: id = idBits / 3.0; break;
    case 5: id = std::nan(""); break;
    default: break;
    }
    const uint8_t funcByte = in.Byte();
    const int16_t func = funcByte < 208 ? static_cast<int16_t>('a' + funcByte % 26) : int16_t{funcByte};
    const auto port = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    // Whole and in pieces.
    {
        std::array<RxVkpMessage, kRxRingSize> ring{};
        VkpDecoder decoder;
        std::vector<Message> pieces;
        for (std::string_view piece : Pieces(stream, plan)) Feed(decoder, ring, piece, pieces);
        FUZZ_CHECK(DecodeWhole(stream) == pieces);
    }

    // Built and decoded again.
    {
        const std::string text(stream);
        const std::string frame = BuildVkpFrame(text, id, func, port);
        const std::vector<Message> decoded = DecodeWhole(frame);
        const bool letter = func >= 'a' && func <= 'z';
        const bool transparent =
            text.find(vkp::kEot) != std::string::npos || text.find(vkp::kDle) != std::string::npos;
        if (letter && port >= 0 && port <= 9) {
            const std::string expected = text + (transparent || func == 'r' ? "" : "\r");
            if (expected.size() <= VkpDecoder::kMaxData) {
                FUZZ_CHECK(decoded.size() == 1);
                FUZZ_CHECK((decoded[0] == Message{LetterId(id), port, func, transparent, expected}));
            }
        } else if (func == 'r' && (port < 0 || port > 9) && text.empty()) {
            // Without a port a frame carries no STX, so only an empty "r" frame has a form.
            FUZZ_CHECK((decoded == std::vector<Message>{{LetterId(id), -1, 'r', false, ""}}));
        }
    }
    return 0;
}
