// The plain work of the link test and the array test windows: the link test's
// time table and what it reads of the modem's block test answer, and the
// array test's data patterns, cut into packets and stamped burst by burst.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelt {

class RandomSource;

// --- the link test ---

// The times of one block test request at a link rate, for a number of blocks
// per transmission and a block delay. Milliseconds and 500 ms ticks, every
// rounding to the nearest whole number with halves to even.
struct LinkTestTiming {
    int32_t baseMs = 0;  // the base time of the link rate
    int32_t blockMs = 0; // the time of the blocks
    int32_t totalMs = 0;
    int32_t baseTicks = 0;
    int32_t totalTicks = 0;
    int32_t delayTicks = 0;
    // The block delay is shorter than the expected transmission time: the next
    // request follows the last block at once.
    bool quickNext = false;
    // The tick count after which the next request goes out in any case.
    int32_t responseLimitTicks = 0;
    // The tick count that lets a request go out early once blocks arrived.
    int32_t nextRequestTicks = 0;

    bool operator==(const LinkTestTiming&) const = default;
};

// 4800 and 19200 baud have rows of their own; 9600, 38400 and any other rate
// take the 9600 row. A block count below 0 counts as 0 and a negative delay
// as none.
LinkTestTiming LinkTestTimes(int32_t linkBaudRate, int16_t testBlockSize, int32_t blockDelayMs);

// The link rate a rate in baud gives the test: 4800, 9600, 19200 or 38400;
// 0 for any other (the radio links of the test run at those four).
int32_t KnownLinkRate(int32_t baud);

// A received line is a block when it holds the whole BlockTestPattern,
// whatever stands before or after it.
bool IsBlockLine(std::string_view line);

// The acknowledgement of a block test request: a reply record "R" of type 8
// and address 0 ("R80200FD").
bool IsBlockTestAck(int16_t letter, int16_t type, int32_t address);

// The link quality: received blocks per requested block, as a percentage with
// three places and " %" ("90.000 %"); the locale's decimal separator.
std::string LinkQualityText(double blocksRxed, double blocksTxed);

// --- the array test ---

inline constexpr int kTestArraySize = 4096;

// The patterns, by their index in the type list.
enum TestArrayType : int32_t {
    kAsciiPattern = 0,  // "000 ", A..Z, a..z, CR LF: 58 bytes a packet
    kNumberPattern = 1, // "000 ", "00 11 .. FF ", CR LF: 54 bytes
    kBinaryPattern = 2, // 0x00 0x11 .. 0xFF: 16 bytes
    kRandomData = 3,    // random bytes 1..255, 16 a packet
};
inline constexpr int32_t kTestArrayTypeCount = 4;

// A type index kept in the settings file, or any other number, as a pattern:
// one outside 0..3 is the first pattern.
int32_t ValidArrayType(int32_t index);

// Writes the pattern into the buffer and returns its packet length (58 or 54
// for the text patterns, 16 for the binary ones). The text patterns are
// written row after row from byte 0 on while a whole row fits the buffer
// (70 and 75 rows in 4096 bytes); the binary pattern fills the whole buffer;
// random data writes nothing (each burst fills it). Bytes beyond the last row
// keep what was there. A buffer smaller than 4096 bytes takes only the rows
// that fit it.
int16_t BuildTestArray(std::span<int16_t> testArray, int32_t arrayType);

// The packets of a burst for a pattern of a packet length and the bar's
// packets per burst: never fewer than 1, never more than fit 4096 bytes.
struct BurstShape {
    int16_t packetSize = 0;
    int16_t maxPacketsPerBurst = 0;
    int16_t packetsPerBurst = 0;
};
BurstShape ArrayBurstShape(int16_t packetSize, int32_t barValue);

// The largest packet count; a test stops before a burst once it is reached.
inline constexpr int64_t kMaxPacketCount = 2147483647;

// Stamps the burst's packets, from byte 0 on, with the running packet number
// and counts them: the text patterns start each packet with the number modulo
// 1000 in three digits, the binary pattern with the number modulo 256; random
// data fills the whole burst with bytes 1..255 from `random` and counts the
// burst's packets. The shape must fit the buffer (ArrayBurstShape does).
void StampBurst(std::span<int16_t> testArray, int32_t arrayType, const BurstShape& shape, int64_t& packetCounter,
                RandomSource& random);

} // namespace zelt
