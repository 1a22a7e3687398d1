// Online diagnostics: the 9-byte raw diagnostic packets that a modem set up
// for raw diagnostics streams on its data port, how the receive ring cuts the
// byte stream into packets, how a packet becomes a record (value filters,
// alarm bits, receive time), the ring of the last 2048 records, and the texts
// of a record on display and in the report "ondiags.txt".
//
// A packet: flags (bit 0 power readings present, bit 4 short ID truncated,
// bits 5 and 6 bits 8 and 9 of the short ID), the short ID's low byte, RSSI
// (minus dBm), temperature (signed byte, degrees C), battery (tenths of a
// volt), one further byte, forward and reverse power (tenths of a watt), and
// a checksum that makes the nine bytes sum to 0 modulo 256. No framing.
#pragma once

#include "core/wallclock.h"
#include "model/alarmfilter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

inline constexpr size_t kRawDiagPacketSize = 9;
using RawDiagPacket = std::array<uint8_t, kRawDiagPacketSize>;

// The raw power fields of a packet without power readings.
inline constexpr uint16_t kNoPowerReading = 65535;

// Alarm bits: the low bit of each pair when the value is below its alarm low
// limit, the high bit when above its alarm high limit.
enum OnlineAlarmBit : uint16_t {
    kAlarmRssiLow = 1,
    kAlarmRssiHigh = 2,
    kAlarmTempLow = 4,
    kAlarmTempHigh = 8,
    kAlarmBattLow = 16,
    kAlarmBattHigh = 32,
    kAlarmFwdLow = 64,
    kAlarmFwdHigh = 128,
    kAlarmRevLow = 256,
    kAlarmRevHigh = 512,
};

struct OnlineDiagRecord {
    int16_t ShortId = 0; // 0 .. 1023
    bool Truncated = false;
    uint16_t Rssi = 0;
    uint16_t Temperature = 0;
    uint16_t Battery = 0;
    uint16_t Byte5 = 0;
    uint16_t ForwardPower = kNoPowerReading;
    uint16_t ReversePower = kNoPowerReading;
    uint16_t AlarmBits = 0;
    LocalDateTime ReceiveTime;

    bool HasPower() const { return ForwardPower != kNoPowerReading; }
    bool operator==(const OnlineDiagRecord&) const = default;
};

// Decodes one packet (its checksum is not looked at again). False when a
// value lies outside its filter window: checked in the order RSSI,
// temperature, battery, forward and reverse power (the last two only with
// flag bit 0), limits inclusive and compared in single precision. A value
// equal to an alarm limit raises no alarm.
bool DecodeRawPacket(const RawDiagPacket& packet, const LimitSet& alarms, const LimitSet& filters,
                     const LocalDateTime& now, OnlineDiagRecord& record);

// The receive ring: 1024 byte slots; the bytes of each chunk are appended and
// every complete 9-byte window with a zero byte sum is taken as a packet.
// After a packet the scan goes on at the byte after it, and the packet and the
// bytes skipped ahead of it leave the ring. At the end of a chunk at most 18
// bytes are kept for the next one (given up 9 at a time from the oldest). A
// chunk longer than 1005 bytes is taken in pieces, so the ring never
// overwrites a byte it still holds.
class RawDiagScanner {
public:
    static constexpr size_t kRingSize = 1024;
    static constexpr size_t kCarriedMax = 18;
    static constexpr size_t kPieceMax = kRingSize - kCarriedMax - 1; // 1005

    using PacketSink = std::function<void(const RawDiagPacket&)>;

    // Appends the chunk's bytes (one char per byte) and hands each packet
    // found to the sink, in stream order.
    void TakeChunk(std::string_view chunk, const PacketSink& sink);
    // Empties the ring (the slots are not cleared).
    void ResetRxRing();

    size_t ByteCount() const { return byteCount; }
    uint16_t ReadPosition() const { return readPosition; }
    uint16_t WritePosition() const { return writePosition; }
    // Places the (empty) ring's positions, as after a long stream.
    void SetPosition(uint16_t position);

private:
    void TakePiece(std::string_view piece, const PacketSink& sink);

    std::array<uint8_t, kRingSize> ring{};
    uint16_t writePosition = 0;
    uint16_t readPosition = 0;
    size_t byteCount = 0;
};

// The last 2048 accepted records, oldest first.
class OnlineRecordRing {
public:
    static constexpr size_t kCapacity = 2048;

    OnlineRecordRing() : records(kCapacity) {}
    void Add(const OnlineDiagRecord& record);
    void Clear();
    size_t Count() const { return count; }
    // The index-th record from the oldest (index below Count()).
    const OnlineDiagRecord& At(size_t index) const { return records[(readPosition + index) % kCapacity]; }

private:
    std::vector<OnlineDiagRecord> records;
    size_t writePosition = 0;
    size_t readPosition = 0;
    size_t count = 0;
};

// --- display and report ---

inline constexpr int kOnlineGridColumns = 13; // column 13 (engineering mode) is the window's

// Columns 0 to 12 of a record's grid row: "=" or ">", short ID, RSSI dBm and
// its alarm mark, temperature and mark, battery volts ("0.0") and mark,
// forward and reverse watts ("0.0", "-" without power readings) and marks,
// receive time "hh:mm:ss  mm/dd/yyyy". A mark is "<" for the low alarm bit,
// ">" for the high one, else one blank.
std::array<std::string, kOnlineGridColumns> OnlineGridTexts(const OnlineDiagRecord& record);

// The ID text a record is matched against in the filter box: "+ " and the
// short ID when truncated, two blanks and the short ID otherwise.
std::string OnlineIdText(const OnlineDiagRecord& record);

inline constexpr std::string_view kOnlineReportHeader =
    "-   ID  RSSI A  Temp A  Batt A  Fwd A  Rev A      Time        Date";

// One report line from a grid row's columns 0 to 12: column 0 as it is, the
// others right-aligned in fields of 5, 6, 2, 6, 2, 6, 2, 5, 2, 5, 2 and 22.
std::string OnlineReportLine(const std::array<std::string, kOnlineGridColumns>& cells);

} // namespace zelt
