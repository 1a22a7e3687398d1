/*
 * Cuts received chunks into text lines and checks the packed result of Decode: 256 times the
 * number of completed lines, plus the ring position of the first. Finished lines sit in a ring of
 * 32 slots, and an unfinished one is carried over to the next chunk. Decode also reports how many
 * bytes it used, because it can stop before the chunk ends.
 */
#include "comm/crlfsplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

using Lines = std::vector<std::string>;

// Feeds a whole chunk as the dispatch does and collects the completed lines.
Lines Feed(CrLfSplitter& splitter, std::string_view chunk)
{
    // Lines are copied out before the next Decode, which may reuse their slots. The loop ends
    // because each call uses at least one byte.
    Lines lines;
    size_t offset = 0;
    while (offset < chunk.size()) {
        size_t used = 0;
        const int result = splitter.Decode(chunk.substr(offset), used);
        for (int k = 0; k < result / 256; ++k) lines.push_back(splitter.Line((result & 255) + k));
        offset += used;
    }
    return lines;
}

TEST(CrLfSplitter, CutsChunksIntoLines)
{
    struct Case { const char* name; std::vector<std::string> chunks; std::vector<Lines> lines; };
    // A line may hold 8192 characters. One more discards everything gathered, itself included, so
    // 8193 y's and "1234567" leave just the seven digits.
    const std::string long8192(8192, 'x');
    const std::string long8200 = std::string(8193, 'y') + "1234567";
    const Case cases[] = {
        {"mixed ends", {"AB\rCD\n\n\aEF\r\nG", "H\r"}, {{"AB", "CD", "EF"}, {"GH"}}},
        {"one line", {"OK\r\n"}, {{"OK"}}},
        {"split", {"O", "K\r\n"}, {{}, {"OK"}}},
        {"empty lines", {"\r\n\r\n", "\n\r"}, {{}, {}}},
        {"LF CR", {"A\n\rB\n"}, {{"A", "B"}}},
        {"tab abandons", {"A\tB\r"}, {{"B"}}},
        {"high byte abandons", {"AB\x80" "CD\r", "\xffX\n"}, {{"CD"}, {"X"}}},
        {"DEL abandons", {"Q\x7fR\r"}, {{"R"}}},
        {"longest line", {long8192 + "\r"}, {{long8192}}},
        {"too long", {long8200 + "\r"}, {{"1234567"}}},
        {"too long across chunks", {std::string(8000, 'z'), std::string(200, 'z') + "\r"}, {{}, {std::string(7, 'z')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One splitter serves all chunks of a case, so "G" and then "H\r" join into "GH".
        CrLfSplitter splitter;
        for (size_t i = 0; i < c.chunks.size(); ++i) EXPECT_EQ(Feed(splitter, c.chunks[i]), c.lines[i]) << i;
    }
}

TEST(CrLfSplitter, StopsAfterARingOfLinesAndTellsWhereItStopped)
{
    CrLfSplitter splitter;
    std::string chunk;
    for (int i = 0; i < 40; ++i) chunk += "L" + std::to_string(i) + "\r\n";
    size_t used = 0;
    // The leftover LF ends an empty line, which is not reported, so the second pass yields exactly
    // the other eight.
    EXPECT_EQ(splitter.Decode(chunk, used), 256 * 32 + 0);
    EXPECT_EQ(chunk.substr(used, 5), "\nL32\r"); // stopped right after the 32nd line's CR
    EXPECT_EQ(splitter.Line(31), "L31");
    EXPECT_EQ(Feed(splitter, std::string_view(chunk).substr(used)),
              (Lines{"L32", "L33", "L34", "L35", "L36", "L37", "L38", "L39"}));
}

TEST(CrLfSplitter, RingWrapsAround)
{
    CrLfSplitter splitter;
    for (int i = 0; i < 30; ++i) Feed(splitter, "x\r");
    ASSERT_EQ(splitter.RingPosition(), 30);
    size_t used = 0;
    // 4 * 256 + 30 = 1054; the lines fill slots 30 and 31, then wrap to 0 and 1.
    EXPECT_EQ(splitter.Decode("a\rb\rc\rd\r", used), 1054); // 4 lines from position 30
    EXPECT_EQ(splitter.Line(30), "a");
    EXPECT_EQ(splitter.Line(31), "b");
    EXPECT_EQ(splitter.Line(0), "c");
    EXPECT_EQ(splitter.Line(1), "d");
    EXPECT_EQ(used, 8u);
}

} // namespace
} // namespace zelt
