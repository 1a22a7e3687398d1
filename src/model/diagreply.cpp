/*
 * Picks diagnostics and station values out of reply bytes by fixed position. A text line is first
 * turned into bytes in the caller's buffer and then takes the same decoder as a binary reply.
 * Diagnostics are collected in a local record and copied only if the reply is not empty, while
 * station entries go straight into the caller's array.
 */
#include "model/diagreply.h"

namespace zelt {

// The destination's fourth set is not touched and keeps its values.
void CopyDiagnosticsRecord(DiagnosticsRecord& destination, const DiagnosticsRecord& decoded)
{
    for (int reading = 0; reading < kDiagnosticReadings; ++reading) {
        for (int set = 0; set < 3; ++set) destination.Values[reading][set] = decoded.Values[reading][set];
    }
    destination.Status = decoded.Status;
    destination.PreambleGood = decoded.PreambleGood;
    destination.PreambleTotal = decoded.PreambleTotal;
    destination.PreambleDcd = decoded.PreambleDcd;
}

bool DecodeDiagnosticsReply(DiagnosticsRecord& destination, ConstByteImage image, int byteCount)
{
    // Starts from zeros, so a reply without the three counts sets them to 0 in the destination.
    DiagnosticsRecord working;
    for (int set = 0; set < 3; ++set) {
        for (int reading = 0; reading < kDiagnosticReadings; ++reading) {
            // The sets follow each other in blocks of ten: reading 3 of set 1 is element 13.
            working.Values[reading][set] = ImageElement(image, 10 * set + reading);
        }
    }
    // In the 42-byte form this element is also the first byte of the count at 30, so Status has
    // its meaning only in the text form.
    working.Status = ImageElement(image, 30);
    if (byteCount >= kDiagnosticsReplySize) {
        working.PreambleGood = GetLongBE(image, 30);
        working.PreambleTotal = GetLongBE(image, 34);
        working.PreambleDcd = GetLongBE(image, 38);
    }
    if (working.Values[2][0] == 0) return false;
    CopyDiagnosticsRecord(destination, working);
    return true;
}

bool DecodeDiagnosticsReply(DiagnosticsRecord& destination, ConstByteImage image)
{
    return DecodeDiagnosticsReply(destination, image, static_cast<int>(image.size()));
}

bool DecodeStatusReplyLine(std::string_view line, ByteImage bytes, DiagnosticsRecord& record)
{
    const size_t marker = line.find(kStatusReplyMarker);
    if (marker == std::string_view::npos) return false;
    const int32_t found = HexTextToBytes(bytes, line.substr(marker + kStatusReplyMarker.size()), 0);
    // A buffer shorter than 31 elements is refused even if the line holds 31 values.
    if (found != kDiagnosticsTextReplySize || bytes.size() < static_cast<size_t>(found)) return false;
    DecodeDiagnosticsReply(record, bytes, found);
    return true;
}

void DecodeStationStats(std::span<StationStatsRecord> stations, ConstByteImage image, int16_t count)
{
    // A count of zero or less changes no station.
    for (int n = 0; n < count && n < static_cast<int>(stations.size()); ++n) {
        const int64_t p = static_cast<int64_t>(kStationStatsSize) * n;
        const int flags = ImageElement(image, p);
        StationStatsRecord& station = stations[static_cast<size_t>(n)];
        if ((flags & 1) != 0) {
            // High byte first: 2 and 10 give 522.
            station.UnitId = ImageElement(image, p + 1) * 256 + ImageElement(image, p + 2);
            station.Truncated = (flags & 128) != 0 ? 1 : 0;
        } else {
            station.UnitId = -1;
            station.Truncated = -1;
        }
        int16_t* values[] = {&station.Rssi,        &station.Temperature,  &station.Battery,
                             &station.FourthValue, &station.ForwardPower, &station.ReversePower};
        // Bit k of the flags announces element 2 + k, from bit 1 for element 3 to bit 6 for
        // element 8, so the order of the pointers above must match the entry's layout. Flags of 3
        // mean a unit ID and Rssi, with the other five values absent.
        for (int k = 1; k <= 6; ++k) {
            *values[k - 1] = (flags & (1 << k)) != 0 ? ImageElement(image, p + 2 + k) : kAbsentValue;
        }
    }
}

} // namespace zelt
