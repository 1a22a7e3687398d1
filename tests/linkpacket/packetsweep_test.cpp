// The packet sizes offered for each list kind and data bits, the cells of a
// multiple test, and the report's columns.
#include "linkpacket/packetsweep.h"
#include "linkpacket/packettestreport.h"

#include "core/localeinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

TEST(PacketSizes, EachListEndsAtTheLargestSizeTheDataBitsAllow)
{
    struct Case {
        bool single;
        bool engineer;
        int dataBits;
        // A count of 0 means no size is offered, as for 1 data bit; first and last are then not
        // compared.
        size_t count;
        int32_t first;
        int32_t last;
    };
    const Case cases[] = {
        {true, false, 8, 7, 4, 256},    {true, false, 7, 6, 4, 128},     {true, true, 8, 203, 8, 10000},
        {false, true, 8, 11, 8, 8192},  {false, true, 6, 10, 8, 4096},   {true, true, 5, 23, 8, 1000},
        {true, true, 4, 8, 8, 250},     {true, false, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> sizes = PacketSizeList(c.single, c.engineer, c.dataBits);
        SCOPED_TRACE(std::to_string(c.single) + std::to_string(c.engineer) + std::to_string(c.dataBits));
        // A wrong length leaves the test here, before an end is read or the six-entry copy below
        // runs past a short list.
        ASSERT_EQ(sizes.size(), c.count);
        if (sizes.empty()) continue;
        EXPECT_EQ(sizes.front(), c.first);
        EXPECT_EQ(sizes.back(), c.last);
    }
    // The engineering single list: 8, 16, 32, then 50 apart; the same index
    // names another size in the multiple list.
    const std::vector<int32_t> single = PacketSizeList(true, true, 8);
    EXPECT_EQ(std::vector<int32_t>(single.begin(), single.begin() + 6), (std::vector<int32_t>{8, 16, 32, 50, 100, 150}));
    EXPECT_EQ(PacketSizeList(false, true, 8)[5], 256);
}

TEST(PacketSweepCells, OnlyTheDimensionedCellsExist)
{
    PacketSweepResults results;
    EXPECT_EQ(results.Cell(0, 0), nullptr);
    // Both ranges are inclusive: delays 2 to 4, then bytes 1 to 3, so (2, 1) and (4, 3) are
    // opposite corners.
    results.Dimension(2, 4, 1, 3);
    ASSERT_NE(results.Cell(4, 3), nullptr);
    // Written through one look-up and read through the next, so Cell must hand out the stored cell
    // and not a copy.
    results.Cell(4, 3)->HostTx = 7;
    EXPECT_EQ(results.Cell(4, 3)->HostTx, 7);
    EXPECT_EQ(results.Cell(2, 1)->HostTx, 0);
    // The first four pairs are each one step outside a single bound, with the other index valid.
    for (const auto& [delay, bytes] : std::vector<std::pair<int, int>>{{1, 1}, {5, 1}, {2, 0}, {2, 4}, {-1, -1}})
        EXPECT_EQ(results.Cell(delay, bytes), nullptr) << delay << "," << bytes;
    results.Dimension(3, 2, 0, 0);
    EXPECT_TRUE(results.Empty());
}

TEST(PacketReportLines, ColumnsStandUnderTheirHeadersWithTheLocaleSeparator)
{
    // A delay of 6 prints as 1.50, a quarter second per unit, and 2147483647 fills the count
    // column with the longest positive int32_t.
    PacketStatistics stats{.packetDelay = 6, .bytesPerPacket = 10000, .HostTx = 2147483647, .HostRx = 1,
                           .RemoteTx = 3, .RemoteRx = 0};
    EXPECT_EQ(FormatPacketReportLine(stats, false),
              "       10000         1.50  2147483647           0           3           1");
    EXPECT_EQ(FormatPacketReportLine(stats, false).size(), PacketReportColumnHeader(false).size());
    const std::string engineering = FormatPacketReportLine(stats, true);
    EXPECT_EQ(engineering.size(), 101U);
    EXPECT_EQ(engineering.size(), PacketReportColumnHeader(true).size());
    // The 28 characters from column 73 are three percentages: 0 of 2147483647, 1 of 3, and 1 of
    // 2147483647, which rounds to 0.000.
    EXPECT_EQ(engineering.substr(73), "    0.000   33.333     0.000");
    // A cell never run shows 0.000 where its counts are 0.
    EXPECT_EQ(FormatPacketReportLine(PacketStatistics{.bytesPerPacket = 8}, true).substr(73),
              "    0.000    0.000     0.000");

    SetLocaleSeparators(",", "-");
    EXPECT_EQ(FormatPacketReportLine(stats, true).substr(12, 13), "         1,50");
    // The separators outlive the test, so the point is put back for the tests that follow.
    SetLocaleSeparators(".", "-");
}

} // namespace
} // namespace zelt
