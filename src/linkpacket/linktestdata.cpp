/*
 * Works out the request times of the link test, recognises its block lines and acknowledgements,
 * and prepares the bursts of the array test. For a burst, BuildTestArray lays the pattern out
 * once, ArrayBurstShape turns the packet length it returns into a burst, and StampBurst then
 * writes only the running number over the head of each packet. Buffer, pattern type and shape must
 * therefore belong together from call to call. No function here keeps state: the buffer and the
 * packet counter are the caller's and go from burst to burst by reference.
 */
#include "linkpacket/linktestdata.h"

#include "comm/textcommands.h"
#include "core/randomsource.h"
#include "model/conversions.h"

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

constexpr int32_t kTickMs = 500;

int32_t WholeMs(double ms) { return static_cast<int32_t>(std::nearbyint(ms)); }

// Milliseconds as a whole number of the test's 500 ms ticks, halves to even.
int32_t TicksOfMs(int32_t ms) { return static_cast<int32_t>(std::nearbyint(static_cast<double>(ms) / kTickMs)); }

// The three zeros hold the place that StampBurst overwrites with the packet number.
constexpr std::string_view kRowLead = "000 ";
constexpr std::string_view kRowEnd = "\r\n";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr int kBinaryPacketSize = 16;

std::string TextRow(int32_t arrayType)
{
    std::string row(kRowLead);
    if (arrayType == kAsciiPattern) {
        for (char c = 'A'; c <= 'Z'; ++c) row += c;
        for (char c = 'a'; c <= 'z'; ++c) row += c;
    } else {
        for (char digit : kHexDigits) row += std::string{digit, digit, ' '};
    }
    row += kRowEnd;
    return row;
}

} // namespace

// --- the link test ---

LinkTestTiming LinkTestTimes(int32_t linkBaudRate, int16_t testBlockSize, int32_t blockDelayMs)
{
    // Base and per-block time are in seconds. At 9600 baud 10 blocks give baseMs 2390, blockMs 810
    // and totalMs 3200.
    double base = 2.39;
    double perBlock = 1 / 12.35;
    if (linkBaudRate == 4800) {
        base = 2.58;
        perBlock = 0.15625;
    } else if (linkBaudRate == 19200) {
        base = 2.29;
        perBlock = 1 / 24.68;
    }
    LinkTestTiming t;
    t.baseMs = WholeMs(base * 1000);
    t.blockMs = WholeMs(perBlock * std::max<int16_t>(testBlockSize, 0) * 1000);
    t.totalMs = t.baseMs + t.blockMs;
    // Rounding to ticks can drop up to 250 ms, so one tick is added to keep the count from falling
    // short. 2390 ms is 4.78 ticks, rounded to 5, and gives 6; 3200 ms gives 7.
    t.baseTicks = TicksOfMs(t.baseMs) + 1;
    t.totalTicks = TicksOfMs(t.totalMs) + 1;
    t.delayTicks = TicksOfMs(std::max(blockDelayMs, 0));
    t.quickNext = t.delayTicks < t.totalTicks;
    // With 6 base and 7 total ticks the limit is 13 for a delay of 10 ticks, and the next request
    // may go from tick 10; a delay of 20 ticks sets both to 20.
    t.responseLimitTicks =
        t.delayTicks > t.totalTicks + t.baseTicks ? t.delayTicks : t.totalTicks + t.baseTicks;
    t.nextRequestTicks = t.delayTicks > t.totalTicks ? t.delayTicks : t.totalTicks;
    return t;
}

int32_t KnownLinkRate(int32_t baud)
{
    return baud == 4800 || baud == 9600 || baud == 19200 || baud == 38400 ? baud : 0;
}

bool IsBlockLine(std::string_view line) { return line.find(BlockTestPattern) != std::string_view::npos; }

bool IsBlockTestAck(int16_t letter, int16_t type, int32_t address)
{
    return letter == 'R' && type == 8 && address == 0;
}

std::string LinkQualityText(double blocksRxed, double blocksTxed)
{
    return FixedText(blocksRxed / blocksTxed * 100, 3) + " %";
}

// --- the array test ---

int32_t ValidArrayType(int32_t index) { return index >= 0 && index < kTestArrayTypeCount ? index : kAsciiPattern; }

int16_t BuildTestArray(std::span<int16_t> testArray, int32_t arrayType)
{
    arrayType = ValidArrayType(arrayType);
    if (arrayType == kBinaryPattern) {
        // A tail shorter than a packet stays unwritten. k * 17 repeats the hex digit: 1 gives
        // 0x11, 15 gives 0xFF.
        for (size_t at = 0; at + kBinaryPacketSize <= testArray.size(); at += kBinaryPacketSize)
            for (int k = 0; k < kBinaryPacketSize; ++k) testArray[at + static_cast<size_t>(k)] = static_cast<int16_t>(k * 17);
        return kBinaryPacketSize;
    }
    if (arrayType == kRandomData) return kBinaryPacketSize;

    const std::string row = TextRow(arrayType);
    // A row goes in while the position plus the length of a row written
    // before it stays within the last byte of the whole buffer.
    size_t written = 0;
    size_t at = 0;
    // With 58-byte rows the last one starts at 4002, as 4002 + 58 is within 4095; at 4060 the sum
    // is 4118 and the loop ends after 70 rows. The second test protects a smaller buffer.
    while (at + written <= kTestArraySize - 1 && at + row.size() <= testArray.size()) {
        std::transform(row.begin(), row.end(), testArray.begin() + static_cast<std::ptrdiff_t>(at),
                       [](char c) { return static_cast<int16_t>(static_cast<unsigned char>(c)); });
        at += row.size();
        written = row.size();
    }
    return static_cast<int16_t>(row.size());
}

BurstShape ArrayBurstShape(int16_t packetSize, int32_t barValue)
{
    BurstShape shape;
    // The lower bound of 1 keeps the division below from dividing by zero. A length of 58 gives at
    // most 70 packets, 16 gives 256.
    shape.packetSize = std::clamp<int16_t>(packetSize, 1, kTestArraySize);
    shape.maxPacketsPerBurst = static_cast<int16_t>(kTestArraySize / shape.packetSize);
    shape.packetsPerBurst = static_cast<int16_t>(std::clamp<int32_t>(barValue, 1, shape.maxPacketsPerBurst));
    return shape;
}

void StampBurst(std::span<int16_t> testArray, int32_t arrayType, const BurstShape& shape, int64_t& packetCounter,
                RandomSource& random)
{
    arrayType = ValidArrayType(arrayType);
    const size_t size = static_cast<size_t>(std::max<int16_t>(shape.packetSize, 1));
    const size_t packets = static_cast<size_t>(std::max<int16_t>(shape.packetsPerBurst, 0));
    if (arrayType == kRandomData) {
        const size_t length = std::min(packets * size, testArray.size());
        for (size_t i = 0; i < length; ++i) {
            const double draw = std::clamp(random.Next(), 0.0, 1.0);
            // A draw of 0.5 gives 127 + 1 = 128. A draw of exactly 1.0 would give 256 without the
            // cap at 254, so 0 and 256 cannot occur.
            testArray[i] = static_cast<int16_t>(std::min(static_cast<int>(draw * 255), 254) + 1);
        }
        packetCounter += static_cast<int64_t>(packets);
        return;
    }
    for (size_t k = 0; k < packets; ++k) {
        const size_t at = k * size;
        // Leaves before the count goes up, so a packet that starts beyond the buffer is not
        // counted.
        if (at >= testArray.size()) break;
        const std::span<int16_t> packet = testArray.subspan(at, std::min(size, testArray.size() - at));
        if (arrayType == kBinaryPattern) {
            packet[0] = static_cast<int16_t>(packetCounter % 256);
        } else {
            // Packet 1007 is stamped 007; only the digits change, the rest of the row stays as
            // BuildTestArray wrote it.
            const std::string digits = PatternNumber(packetCounter % 1000, 3);
            for (size_t i = 0; i < digits.size() && i < packet.size(); ++i)
                packet[i] = static_cast<int16_t>(digits[i]);
        }
        ++packetCounter;
    }
}

} // namespace zelt
