// Frames of the local link:
// - a stream fed whole and fed in pieces gives the same messages and the
//   same failure;
// - every message taken is one the encoder gives back byte for byte, so the
//   frames taken are exactly the stream's front, and a frame is pending
//   exactly when bytes are left after them;
// - the words of an execute string are found without reading past the text.
//
// Input: the cut plan, then the stream.
#include "comm/linkmessage.h"
#include "fuzzsupport.h"

#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

struct Taken {
    std::vector<LinkMessage> messages;
    bool failed = false;
    bool pending = false;
};

Taken Read(const std::vector<std::string_view>& pieces)
{
    Taken taken;
    LinkFrameReader reader;
    for (std::string_view piece : pieces) {
        reader.Append(piece);
        while (std::optional<LinkMessage> message = reader.Next()) taken.messages.push_back(std::move(*message));
    }
    taken.failed = reader.Failed();
    taken.pending = reader.Pending();
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    const Taken whole = Read({stream});
    const Taken pieces = Read(Pieces(stream, plan));
    FUZZ_CHECK(whole.failed == pieces.failed);
    FUZZ_CHECK(whole.pending == pieces.pending);
    FUZZ_CHECK(whole.messages == pieces.messages);

    std::string again;
    for (const LinkMessage& message : whole.messages) {
        FUZZ_CHECK(message.name.size() <= 0xFFFF);
        const std::string frame = EncodeLinkMessage(message);
        FUZZ_CHECK(!frame.empty());
        again += frame;
        // The words of any text.
        (void)LinkWordValue(message.text, "Freq=");
        (void)HasLinkWord(message.text, "AS");
        (void)LinkWordAfter(message.text, "TXON");
        (void)IsValidLinkName(message.name);
    }
    FUZZ_CHECK(stream.substr(0, again.size()) == again);
    FUZZ_CHECK(whole.failed || whole.pending == (again.size() < stream.size()));
    return 0;
}
