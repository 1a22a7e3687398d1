/*
 * Cuts a raw byte stream into 9-byte packets, turns packets that pass the filters into records,
 * and formats records as grid cells and report lines. RawDiagScanner finds packets by their byte
 * sum alone and hands each to a sink; DecodeRawPacket filters a packet's values and sets the alarm
 * bits that OnlineGridTexts later shows as marks. OnlineReportLine works on the finished cells, so
 * their order and its widths have to agree. The scanner and the record ring keep separate
 * positions and counts and do not call each other.
 */
#include "model/onlinediags.h"

#include "core/reportfile.h"
#include "model/conversions.h"
#include "model/diagconv.h"

#include <algorithm>

namespace zelt {

namespace {

constexpr uint8_t kFlagPower = 1;
constexpr uint8_t kFlagTruncated = 16;
constexpr uint8_t kFlagIdBit8 = 32;
constexpr uint8_t kFlagIdBit9 = 64;
// Masking wraps a position only because the ring size is a power of two: 1023 + 1 becomes 0.
constexpr size_t kRingMask = RawDiagScanner::kRingSize - 1;

// Filters the value with the limits at `low` and `low + 1`; sets the pair's
// alarm bit. False when the value lies outside the filter window.
bool FilterAndAlarm(float value, size_t low, const LimitSet& alarms, const LimitSet& filters, uint16_t lowBit,
                    uint16_t& alarmBits)
{
    // The filter comes first, so a rejected value leaves alarmBits as it was. A value that passes
    // sets at most one bit of its pair: with lowBit 4, below the low limit sets 4 and above the
    // high limit sets 8.
    if (value < filters[low] || value > filters[low + 1]) return false;
    if (value < alarms[low])
        alarmBits |= lowBit;
    else if (value > alarms[low + 1])
        alarmBits |= static_cast<uint16_t>(lowBit * 2);
    return true;
}

std::string AlarmMark(uint16_t alarmBits, uint16_t lowBit)
{
    if ((alarmBits & lowBit) != 0) return "<";
    if ((alarmBits & (lowBit * 2)) != 0) return ">";
    return " ";
}

std::string PowerText(uint16_t raw, bool present) { return present ? FixedText(raw * 0.1, 1) : "-"; }

} // namespace

bool DecodeRawPacket(const RawDiagPacket& packet, const LimitSet& alarms, const LimitSet& filters,
                     const LocalDateTime& now, OnlineDiagRecord& record)
{
    // Decoding fills a local record, so a packet rejected halfway leaves the caller's record
    // unchanged.
    OnlineDiagRecord r;
    const uint8_t flags = packet[0];
    int shortId = packet[1];
    // With both ID flags set and a low byte of 5, the short ID is 5 + 256 + 512 = 773.
    if ((flags & kFlagIdBit8) != 0) shortId += 256;
    if ((flags & kFlagIdBit9) != 0) shortId += 512;
    r.ShortId = static_cast<int16_t>(shortId);
    r.Truncated = (flags & kFlagTruncated) != 0;

    r.Rssi = packet[2];
    if (!FilterAndAlarm(RssiDbmValue(static_cast<int16_t>(r.Rssi)), 0, alarms, filters, kAlarmRssiLow, r.AlarmBits))
        return false;
    r.Temperature = packet[3];
    if (!FilterAndAlarm(TemperatureValue(static_cast<int16_t>(r.Temperature)), 2, alarms, filters, kAlarmTempLow,
                        r.AlarmBits))
        return false;
    r.Battery = packet[4];
    if (!FilterAndAlarm(VoltsValue(static_cast<int16_t>(r.Battery)), 4, alarms, filters, kAlarmBattLow, r.AlarmBits))
        return false;
    r.Byte5 = packet[5];
    // Without the flag both powers keep kNoPowerReading, which HasPower() tests, and the power
    // filters cannot reject the packet.
    if ((flags & kFlagPower) != 0) {
        r.ForwardPower = packet[6];
        if (!FilterAndAlarm(WattsValue(static_cast<int16_t>(r.ForwardPower)), 6, alarms, filters, kAlarmFwdLow,
                            r.AlarmBits))
            return false;
        r.ReversePower = packet[7];
        if (!FilterAndAlarm(WattsValue(static_cast<int16_t>(r.ReversePower)), 8, alarms, filters, kAlarmRevLow,
                            r.AlarmBits))
            return false;
    }
    r.ReceiveTime = now;
    record = r;
    return true;
}

// --- the receive ring ---

void RawDiagScanner::ResetRxRing()
{
    writePosition = 0;
    readPosition = 0;
    byteCount = 0;
}

void RawDiagScanner::SetPosition(uint16_t position)
{
    writePosition = readPosition = static_cast<uint16_t>(position & kRingMask);
    byteCount = 0;
}

void RawDiagScanner::TakeChunk(std::string_view chunk, const PacketSink& sink)
{
    while (!chunk.empty()) {
        const size_t piece = std::min(chunk.size(), kPieceMax);
        TakePiece(chunk.substr(0, piece), sink);
        chunk.remove_prefix(piece);
    }
}

void RawDiagScanner::TakePiece(std::string_view piece, const PacketSink& sink)
{
    for (const char c : piece) {
        ring[writePosition] = static_cast<uint8_t>(c);
        writePosition = static_cast<uint16_t>((writePosition + 1) & kRingMask);
    }
    byteCount += piece.size(); // at most 18 carried + 1005: below the ring's size

    // The scan runs on local copies. The members move only when a packet is found, so bytes passed
    // over without one are still in the ring when the loop ends.
    size_t scan = readPosition;
    size_t left = byteCount;
    while (left >= kRawDiagPacketSize) {
        unsigned sum = 0;
        for (size_t i = 0; i < kRawDiagPacketSize; ++i) sum += ring[(scan + i) & kRingMask];
        if ((sum & 255) != 0) {
            scan = (scan + 1) & kRingMask;
            --left;
            continue;
        }
        RawDiagPacket packet;
        for (size_t i = 0; i < kRawDiagPacketSize; ++i) packet[i] = ring[(scan + i) & kRingMask];
        // The packet and any bytes skipped ahead of it leave the ring.
        scan = (scan + kRawDiagPacketSize) & kRingMask;
        left -= kRawDiagPacketSize;
        // The positions are stored before the sink runs, so ByteCount() and ReadPosition() already
        // exclude this packet if the sink asks for them.
        readPosition = static_cast<uint16_t>(scan);
        byteCount = left;
        sink(packet);
    }
    // Of 30 bytes without a packet, 12 stay (30, 21, 12). At least 10 remain after a drop, more
    // than the 8 bytes that an unfinished packet at the end of the piece can have.
    while (byteCount > kCarriedMax) {
        readPosition = static_cast<uint16_t>((readPosition + kRawDiagPacketSize) & kRingMask);
        byteCount -= kRawDiagPacketSize;
    }
}

// --- the record ring ---

void OnlineRecordRing::Add(const OnlineDiagRecord& record)
{
    records[writePosition] = record;
    writePosition = (writePosition + 1) % kCapacity;
    // In a full ring the write above replaced the oldest record, so the read position moves to the
    // next oldest and the count stays.
    if (count == kCapacity)
        readPosition = (readPosition + 1) % kCapacity;
    else
        ++count;
}

void OnlineRecordRing::Clear()
{
    writePosition = 0;
    readPosition = 0;
    count = 0;
}

// --- display and report ---

std::string OnlineIdText(const OnlineDiagRecord& record)
{
    return ShortUnitIdText(ShortUnitId{record.ShortId, record.Truncated});
}

std::array<std::string, kOnlineGridColumns> OnlineGridTexts(const OnlineDiagRecord& r)
{
    const uint16_t bits = r.AlarmBits;
    const bool power = r.HasPower();
    return {r.Truncated ? ">" : "=",
            DecimalText(r.ShortId),
            FixedText(RssiDbmValue(static_cast<int16_t>(r.Rssi)), 0),
            AlarmMark(bits, kAlarmRssiLow),
            FixedText(TemperatureValue(static_cast<int16_t>(r.Temperature)), 0),
            AlarmMark(bits, kAlarmTempLow),
            FixedText(r.Battery * 0.1, 1),
            AlarmMark(bits, kAlarmBattLow),
            PowerText(r.ForwardPower, power),
            AlarmMark(bits, kAlarmFwdLow),
            PowerText(r.ReversePower, power),
            AlarmMark(bits, kAlarmRevLow),
            ReportTimeStamp(r.ReceiveTime)};
}

std::string OnlineReportLine(const std::array<std::string, kOnlineGridColumns>& cells)
{
    static constexpr std::array<size_t, kOnlineGridColumns> kWidths = {0, 5, 6, 2, 6, 2, 6, 2, 5, 2, 5, 2, 22};
    std::string line = cells[0];
    for (size_t c = 1; c < cells.size(); ++c) {
        // Blanks go in front of the cell; one wider than its field is written whole and shifts the
        // rest of the line.
        if (cells[c].size() < kWidths[c]) line.append(kWidths[c] - cells[c].size(), ' ');
        line += cells[c];
    }
    return line;
}

} // namespace zelt
