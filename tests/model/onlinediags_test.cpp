// The online diagnostics packet stream: the receive ring's scan over chunks,
// the decoding with its filters and alarm bits, the record ring, and the
// texts of a record in the grid and the report.
#include "model/onlinediags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

RawDiagPacket Packet(uint8_t flags, uint8_t idLow, uint8_t rssi, uint8_t temp, uint8_t batt, uint8_t fwd = 0,
                     uint8_t rev = 0, uint8_t byte5 = 0)
{
    RawDiagPacket p = {flags, idLow, rssi, temp, batt, byte5, fwd, rev, 0};
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i) sum += p[i];
    p[8] = static_cast<uint8_t>((0u - sum) & 255);
    return p;
}

// The n-th packet of a test stream: each one different.
RawDiagPacket Nth(int n)
{
    return Packet(1, static_cast<uint8_t>(n), static_cast<uint8_t>(60 + n % 40), static_cast<uint8_t>(n % 50),
                  static_cast<uint8_t>(100 + n % 40), static_cast<uint8_t>(n % 30), static_cast<uint8_t>(n % 7));
}

std::string Bytes(const RawDiagPacket& p) { return std::string(p.begin(), p.end()); }

// Stray bytes; the scan is checked against the exact packets it must find, so
// a stray window that summed to zero would show as an extra packet.
const std::string kNoise = "\x55\x55\x55\x55\x55\x55\x55\x55\x55\x55\x55\x55\x55";

struct Collector {
    RawDiagScanner scanner;
    std::vector<RawDiagPacket> packets;
    void Take(std::string_view chunk)
    {
        scanner.TakeChunk(chunk, [this](const RawDiagPacket& p) { packets.push_back(p); });
    }
};

TEST(RawDiagScanner, PacketSplitOverTwoChunksIsDecodedOnceWhenItsLastByteArrives)
{
    for (size_t cut = 1; cut < kRawDiagPacketSize; ++cut) {
        Collector c;
        const std::string bytes = Bytes(Nth(3));
        c.Take(bytes.substr(0, cut));
        EXPECT_TRUE(c.packets.empty()) << cut;
        c.Take(bytes.substr(cut));
        ASSERT_EQ(c.packets.size(), 1u) << cut;
        EXPECT_EQ(c.packets[0], Nth(3));
        c.Take(Bytes(Nth(4)));
        ASSERT_EQ(c.packets.size(), 2u) << cut;
        EXPECT_EQ(c.packets[1], Nth(4));
    }
}

TEST(RawDiagScanner, NoiseBeforeAndBetweenPacketsIsSkippedAndEachPacketComesOnce)
{
    for (size_t stray = 0; stray <= kNoise.size(); ++stray) {
        Collector c;
        // Noise, a packet, noise again, in one chunk; then a chunk with one
        // more packet: the first packet must not be found a second time.
        c.Take(kNoise.substr(0, stray) + Bytes(Nth(1)) + kNoise.substr(0, stray));
        c.Take(Bytes(Nth(2)));
        c.Take(kNoise.substr(0, stray));
        c.Take(Bytes(Nth(5)));
        ASSERT_EQ(c.packets, (std::vector<RawDiagPacket>{Nth(1), Nth(2), Nth(5)})) << stray;
        EXPECT_LE(c.scanner.ByteCount(), RawDiagScanner::kCarriedMax);
    }
}

TEST(RawDiagScanner, NoiseAloneLeavesAtMostEighteenBytes)
{
    Collector c;
    c.Take(std::string(500, '\x55'));
    EXPECT_TRUE(c.packets.empty());
    EXPECT_LE(c.scanner.ByteCount(), RawDiagScanner::kCarriedMax);
    EXPECT_GE(c.scanner.ByteCount(), kRawDiagPacketSize - 1); // the unscanned tail stays
}

TEST(RawDiagScanner, LargeChunksAreTakenWholeWithoutLosingOrRepeatingAPacket)
{
    // 4 KB and more in one chunk: the pieces' seams fall inside packets.
    for (const size_t lead : {size_t{0}, size_t{4}, size_t{11}}) {
        Collector c;
        std::string chunk = kNoise.substr(0, lead);
        std::vector<RawDiagPacket> sent;
        for (int n = 0; chunk.size() < 4096 + 9; ++n) {
            sent.push_back(Nth(n));
            chunk += Bytes(Nth(n));
        }
        c.Take(chunk);
        EXPECT_EQ(c.packets, sent) << lead;
        EXPECT_LE(c.scanner.ByteCount(), RawDiagScanner::kCarriedMax);
    }
}

TEST(RawDiagScanner, PacketAcrossTheRingsEndIsReadFromTheWrappedPositions)
{
    for (uint16_t start = 1015; start < 1024; ++start) {
        Collector c;
        c.scanner.SetPosition(start);
        const RawDiagPacket p = Packet(1, 7, 80, 20, 130, 45, 212);
        c.Take(Bytes(p).substr(0, 4));
        c.Take(Bytes(p).substr(4));
        ASSERT_EQ(c.packets.size(), 1u) << start;
        EXPECT_EQ(c.packets[0], p) << start;
        EXPECT_EQ(c.scanner.ReadPosition(), (start + 9) % 1024) << start;
        EXPECT_EQ(c.scanner.ByteCount(), 0u);
    }
}

TEST(RawDiagScanner, ResetDropsAPartOfAPacket)
{
    Collector c;
    const std::string bytes = Bytes(Nth(8));
    c.Take(bytes.substr(0, 5));
    c.scanner.ResetRxRing();
    c.Take(bytes.substr(5));
    EXPECT_TRUE(c.packets.empty());
    c.Take(Bytes(Nth(9)));
    EXPECT_EQ(c.packets, (std::vector<RawDiagPacket>{Nth(9)}));
}

// --- decoding ---

// RSSI -100..-40 dBm alarm, -120..-20 filter; temperature 0..50 / -20..70;
// battery 11..15 / 9..17 V; power 1..4 / 0..5 W.
const LimitSet kAlarms = {-100, -40, 0, 50, 11, 15, 1, 4, 1, 4};
const LimitSet kFilters = {-120, -20, -20, 70, 9, 17, 0, 5, 0, 5};
const LocalDateTime kNow{2024, 3, 5, 9, 15, 7};

TEST(DecodeRawPacket, ShortIdTruncationAndFields)
{
    OnlineDiagRecord r;
    ASSERT_TRUE(DecodeRawPacket(Packet(1 + 16 + 32 + 64, 255, 87, 25, 132, 20, 13, 77), kAlarms, kFilters, kNow, r));
    EXPECT_EQ(r.ShortId, 1023);
    EXPECT_TRUE(r.Truncated);
    EXPECT_EQ(r.Rssi, 87);
    EXPECT_EQ(r.Temperature, 25);
    EXPECT_EQ(r.Battery, 132);
    EXPECT_EQ(r.Byte5, 77);
    EXPECT_EQ(r.ForwardPower, 20);
    EXPECT_EQ(r.ReversePower, 13);
    EXPECT_EQ(r.AlarmBits, 0);
    EXPECT_EQ(r.ReceiveTime, kNow);

    // Bits 1, 2, 3 and 7 of the flags mean nothing; bit 5 alone is 256.
    ASSERT_TRUE(DecodeRawPacket(Packet(2 + 4 + 8 + 128 + 32, 4, 87, 25, 132), kAlarms, kFilters, kNow, r));
    EXPECT_EQ(r.ShortId, 260);
    EXPECT_FALSE(r.Truncated);
    EXPECT_FALSE(r.HasPower());
    EXPECT_EQ(r.ForwardPower, kNoPowerReading);
    EXPECT_EQ(r.ReversePower, kNoPowerReading);
}

TEST(DecodeRawPacket, EveryAlarmBitAndEveryFilter)
{
    struct Case {
        RawDiagPacket packet;
        bool accepted;
        uint16_t bits;
    } const cases[] = {
        {Packet(1, 1, 101, 25, 130, 20, 20), true, kAlarmRssiLow},   // -101 dBm
        {Packet(1, 1, 39, 25, 130, 20, 20), true, kAlarmRssiHigh},   // -39 dBm
        {Packet(1, 1, 87, 255, 130, 20, 20), true, kAlarmTempLow},   // -1 C
        {Packet(1, 1, 87, 51, 130, 20, 20), true, kAlarmTempHigh},   // 51 C
        {Packet(1, 1, 87, 25, 109, 20, 20), true, kAlarmBattLow},    // 10.9 V
        {Packet(1, 1, 87, 25, 151, 20, 20), true, kAlarmBattHigh},   // 15.1 V
        {Packet(1, 1, 87, 25, 130, 9, 20), true, kAlarmFwdLow},      // 0.9 W
        {Packet(1, 1, 87, 25, 130, 41, 20), true, kAlarmFwdHigh},    // 4.1 W
        {Packet(1, 1, 87, 25, 130, 20, 9), true, kAlarmRevLow},      // 0.9 W
        {Packet(1, 1, 87, 25, 130, 20, 41), true, kAlarmRevHigh},    // 4.1 W
        {Packet(1, 1, 101, 255, 109, 9, 41), true, 1 + 4 + 16 + 64 + 512},
        // At an alarm limit: no alarm; at a filter limit: accepted.
        {Packet(1, 1, 100, 0, 110, 10, 40), true, 0},
        {Packet(1, 1, 40, 50, 150, 40, 10), true, 0},
        {Packet(1, 1, 120, 236, 90, 0, 50), true, kAlarmRssiLow | kAlarmTempLow | kAlarmBattLow | kAlarmFwdLow |
                                                      kAlarmRevHigh},
        // Outside a filter window: rejected.
        {Packet(1, 1, 121, 25, 130, 20, 20), false, 0},
        {Packet(1, 1, 19, 25, 130, 20, 20), false, 0},
        {Packet(1, 1, 87, 235, 130, 20, 20), false, 0}, // -21 C
        {Packet(1, 1, 87, 71, 130, 20, 20), false, 0},
        {Packet(1, 1, 87, 25, 89, 20, 20), false, 0},
        {Packet(1, 1, 87, 25, 171, 20, 20), false, 0},
        {Packet(1, 1, 87, 25, 130, 51, 20), false, 0},
        {Packet(1, 1, 87, 25, 130, 20, 51), false, 0},
        // Without power readings the power bytes are neither filtered nor alarmed.
        {Packet(0, 1, 87, 25, 130, 255, 255), true, 0},
    };
    for (const Case& c : cases) {
        OnlineDiagRecord r;
        r.ShortId = 999;
        EXPECT_EQ(DecodeRawPacket(c.packet, kAlarms, kFilters, kNow, r), c.accepted)
            << int(c.packet[2]) << " " << int(c.packet[3]) << " " << int(c.packet[4]);
        if (c.accepted)
            EXPECT_EQ(r.AlarmBits, c.bits) << int(c.packet[2]) << " " << int(c.packet[3]);
        else
            EXPECT_EQ(r.ShortId, 999); // a rejected packet leaves the record alone
    }
}

TEST(OnlineRecordRing, KeepsTheLast2048InArrivalOrder)
{
    OnlineRecordRing ring;
    OnlineDiagRecord r;
    for (int n = 0; n < 2049; ++n) {
        r.Rssi = static_cast<uint16_t>(n);
        ring.Add(r);
    }
    ASSERT_EQ(ring.Count(), 2048u);
    EXPECT_EQ(ring.At(0).Rssi, 1);
    EXPECT_EQ(ring.At(2047).Rssi, 2048);
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0u);
    ring.Add(r);
    EXPECT_EQ(ring.At(0).Rssi, 2048);
}

// --- display and report ---

TEST(OnlineReport, LineOfAnExactUnitWithoutPowerReadings)
{
    OnlineDiagRecord r;
    ASSERT_TRUE(DecodeRawPacket(Packet(0, 5, 87, 25, 132), kAlarms, kFilters, {2024, 12, 31, 23, 5, 9}, r));
    const auto cells = OnlineGridTexts(r);
    EXPECT_EQ(cells, (std::array<std::string, kOnlineGridColumns>{"=", "5", "-87", " ", "25", " ", "13.2", " ", "-",
                                                                  " ", "-", " ", "23:05:09  12/31/2024"}));
    const std::string line = OnlineReportLine(cells);
    // "=", the ID in 5, RSSI in 6, a blank mark in 2, and so on; the time in 22.
    EXPECT_EQ(line, "=" "    5" "   -87" "  " "    25" "  " "  13.2" "  " "    -" "  " "    -" "  "
                    "  23:05:09  12/31/2024");
    EXPECT_EQ(line.size(), kOnlineReportHeader.size());
    EXPECT_EQ(line.size(), 66u);
    EXPECT_EQ(OnlineIdText(r), "  5");
}

TEST(OnlineReport, MarksAndPowerOfATruncatedUnit)
{
    OnlineDiagRecord r;
    ASSERT_TRUE(DecodeRawPacket(Packet(1 + 16 + 64, 3, 101, 51, 150, 9, 41), kAlarms, kFilters,
                                {2025, 1, 2, 3, 4, 5}, r));
    const auto cells = OnlineGridTexts(r);
    EXPECT_EQ(cells[0], ">");
    EXPECT_EQ(cells[1], "515");
    EXPECT_EQ(OnlineIdText(r), "+ 515");
    EXPECT_EQ(OnlineReportLine(cells), ">" "  515" "  -101" " <" "    51" " >" "  15.0" "  " "  0.9" " <" "  4.1" " >"
                                       "  03:04:05  01/02/2025");
}

} // namespace
} // namespace zelt
