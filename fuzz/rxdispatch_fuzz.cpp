// The port object's receive dispatch with windows subscribed for several kinds
// of decoded message:
// - a stream received in one read and cut into reads anywhere (or byte by
//   byte) gives the windows the same calls in the same order, and the port
//   sends the same ACKs;
// - the calls of each kind are those the kind's decoder gives by itself.
//
// Input: a byte of the kinds subscribed (its low five bits: sync/escape,
// RS-485, VKP, CR/LF, S-record; fewer than two count as all five), the cut
// plan, then the stream.
#include "fuzzsupport.h"
#include "support/decodedrecorder.h"

#include <bitset>

using namespace zelt;
using namespace zelt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    uint8_t kinds = in.Byte() & 31;
    if (std::bitset<8>(kinds).count() < 2) kinds = 31;
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    const std::vector<std::pair<std::string, test::Subscription>> alone = test::EachKindAlone();
    const test::Subscription subscribe = [&](classComm& port, test::DecodedRecorder& window) {
        for (size_t k = 0; k < alone.size(); ++k)
            if ((kinds >> k) & 1) alone[k].second(port, window);
    };
    const test::Reception whole = test::ReceiveInPieces({stream}, subscribe);
    const test::Reception pieces = test::ReceiveInPieces(Pieces(stream, plan), subscribe);
    FUZZ_CHECK(pieces.calls == whole.calls);
    FUZZ_CHECK(pieces.sent == whole.sent);
    for (size_t k = 0; k < alone.size(); ++k) {
        if (((kinds >> k) & 1) == 0) continue;
        FUZZ_CHECK(test::CallsOf(whole.calls, alone[k].first) == test::ReceiveInPieces({stream}, alone[k].second).calls);
    }
    return 0;
}
