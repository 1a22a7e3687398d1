// CR/LF lines:
// - a stream split as one chunk and cut into pieces gives the same lines, and
//   every piece is taken whole;
// - the lines are those of a plain model of the rules: printable characters
//   gather into a line that CR or LF ends (an empty one is no line); any other
//   character abandons the line under way, and so does the character that
//   would make it longer than the longest line.
//
// Input: the cut plan, then the stream.
#include "comm/crlfsplitter.h"
#include "fuzzsupport.h"

#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

void Feed(CrLfSplitter& splitter, std::string_view chunk, std::vector<std::string>& out)
{
    FeedCrLfSplitter(splitter, chunk, [&out](const std::string& line) { out.push_back(line); });
}

std::vector<std::string> Model(std::string_view stream)
{
    std::vector<std::string> lines;
    std::string line;
    bool collecting = false;
    for (char c : stream) {
        if (c == '\r' || c == '\n') {
            if (collecting) lines.push_back(line);
            collecting = false;
        } else if (c < ' ' || c > '~') {
            collecting = false;
        } else if (!collecting) {
            line.assign(1, c);
            collecting = true;
        } else if (line.size() == static_cast<size_t>(CrLfSplitter::kMaxLineLength)) {
            collecting = false;
        } else {
            line += c;
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    std::vector<std::string> whole, pieces;
    CrLfSplitter a, b;
    Feed(a, stream, whole);
    for (std::string_view piece : Pieces(stream, plan)) Feed(b, piece, pieces);
    FUZZ_CHECK(whole == pieces);
    FUZZ_CHECK(whole == Model(stream));
    return 0;
}
