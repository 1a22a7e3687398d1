// Frames of the local link:
// - a stream fed whole and fed in pieces gives the same messages and the
//   same failure;
// - every message taken is one the encoder gives back byte for byte, so the
//   frames taken are exactly the stream's front, and a frame is pending
//   exactly when bytes are left after them;
// - a part frame is one not yet whole: never while a whole frame waits to be
//   taken, always when bytes are left after the frames taken; the bytes held
//   are those left;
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
    bool partFrame = false;
    size_t held = 0;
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
    taken.partFrame = reader.PartFrame();
    taken.held = reader.Held();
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
    FUZZ_CHECK(whole.partFrame == pieces.partFrame);

    // Before anything is taken: a part frame only when no whole one is first.
    {
        LinkFrameReader reader;
        reader.Append(stream);
        if (!whole.messages.empty()) FUZZ_CHECK(!reader.PartFrame());
        if (!whole.failed && whole.messages.empty()) FUZZ_CHECK(reader.PartFrame() == !stream.empty());
    }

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
    FUZZ_CHECK(whole.failed || whole.partFrame == whole.pending);
    FUZZ_CHECK(whole.failed || whole.held == stream.size() - again.size());
    return 0;
}
