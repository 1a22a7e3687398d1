/*
 * Turns received text commands into reply lines and builds the raw packets of the online test.
 * RxCrLfData reduces a line to its command and picks a reply method, which asks Answers whether
 * the current state allows a reply, may take a count through CountReply, and hands its lines to
 * the sendLine sink. Block test lines go another way: SendPsudoReply stores how many are owed and
 * TxComplete sends one per call. Offline replies and online packets share the counter, the current
 * ID and the readings, so PrepareTest must run before a test that is to begin at the start values.
 */
#include "diagnostics/modemsimulator.h"

#include "comm/srecord.h"
#include "comm/textcommands.h"
#include "core/corehelpers.h"
#include "core/hexcodec.h"
#include "model/diagconv.h"

#include <algorithm>

namespace zelt {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kRemote = "REM";
// "REM" and the eight characters of the unit ID.
constexpr size_t kRemotePrefixLength = 3 + 8;
constexpr std::string_view kBlockTest = "PSUDO";

// The answer's shape: three sets of ten readings, then three 32-bit counts.
constexpr int kDiagsReplySize = 42;
constexpr int kStationCount = 16;
constexpr int kStationSize = 9;
constexpr int kStatsRecordSize = 16;
constexpr int kEepromRecordSize = 24;
constexpr int kEepromRecords = 16;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The command of a received line: the text before its first CR (none without
// one), with a remote prefix ("REM" and eight characters) taken off. A line
// with fewer than eight characters after "REM" keeps its text.
std::string CommandOf(std::string_view line)
{
    const size_t cr = line.find('\r');
    std::string_view command = cr == std::string_view::npos ? std::string_view{} : line.substr(0, cr);
    // The prefix is looked for anywhere, and whatever stands before it goes too: "REM00001234AS"
    // and "xREM00001234AS" both leave "AS".
    const size_t remote = command.find(kRemote);
    if (remote != std::string_view::npos && command.size() >= remote + kRemotePrefixLength)
        command.remove_prefix(remote + kRemotePrefixLength);
    return std::string(command);
}

} // namespace

void SteppedReading::Step()
{
    // Widened to 32 bits so that 32767 + 1 compares as above the end instead of overflowing. With
    // start 10 and end 12 the values run 10, 11, 12, 10.
    const int32_t next = int32_t{currentValue} + 1;
    currentValue = next > endValue ? startValue : static_cast<int16_t>(next);
}

void ModemSimulator::StepReadings()
{
    for (SteppedReading* reading : {&rssi, &temperature, &battery, &forwardPower, &reversePower}) reading->Step();
}

void ModemSimulator::StepId()
{
    const double next = currentId + 1;
    currentId = next > endId ? startId : next;
}

void ModemSimulator::ResetTestValues()
{
    // Leaves psudoLinesLeft alone, so a block test answer under way goes on after a reset;
    // PrepareTest is what drops it.
    currentId = startId;
    for (SteppedReading* reading : {&rssi, &temperature, &battery, &forwardPower, &reversePower})
        reading->currentValue = reading->startValue;
    packetsTxed = 0;
    if (countChanged) countChanged();
}

void ModemSimulator::PrepareTest()
{
    ResetTestValues();
    psudoLinesLeft = 0;
}

void ModemSimulator::Send(const std::string& text)
{
    if (sendLine) sendLine(text);
}

void ModemSimulator::RequestStop()
{
    // With a handler set, the state is not changed here; leaving the test is up to the handler.
    if (stopRequested)
        stopRequested();
    else
        diagTestState = kDiagTestIdle;
}

// --- the command parser ---

void ModemSimulator::RxCrLfData(const std::string& rxStr)
{
    if (diagTestState == kDiagTestIdle) return;
    const std::string command = CommandOf(rxStr);

    struct Exact {
        std::string_view command;
        void (ModemSimulator::*answer)();
    };
    static constexpr Exact kExact[] = {
        {"AR", &ModemSimulator::SendAck},           {"AS", &ModemSimulator::SendDiagsReply},
        {"NR", &ModemSimulator::SendAck},           {"NS", &ModemSimulator::SendStatsReply},
        {"AT", &ModemSimulator::SendDiagsReply},    {"?", &ModemSimulator::SendVersionReply},
        {"DE", &ModemSimulator::SendEepromReply},   {"RSSI", &ModemSimulator::SendRssiReply},
        {"CSWITCH", &ModemSimulator::SendSwitchReply}, {"T0", &ModemSimulator::SendAck},
    };
    // The whole command must match, so "ARX" is not taken as "AR". A match returns at once, which
    // keeps the prefix tests below from sending a second answer.
    for (const Exact& exact : kExact) {
        if (command == exact.command) {
            (this->*exact.answer)();
            return;
        }
    }

    if (const size_t at = command.find(kBlockTest); at != std::string::npos) {
        // The two characters after the word are the line count in hex: "PSUDO0A" asks for 10
        // lines. With nothing after it, countAt equals the length, which substr accepts and
        // answers with an empty view.
        const size_t countAt = at + kBlockTest.size();
        SendPsudoReply(static_cast<int16_t>(HexByteValue(std::string_view(command).substr(countAt, 2))));
    } else if (StartsWith(command, "CHANNEL") || StartsWith(command, "BALANCE") || StartsWith(command, "TONE")) {
        SendAck();
    }
    // Whatever the steps before did: these are acknowledged as well.
    const std::string_view head = std::string_view(command).substr(0, 2);
    if (head == "T1" || head == "S1" || head == "S9") SendAck();
}

bool ModemSimulator::Answers(bool alsoOnline)
{
    if (paused) return false;
    if (diagTestState != kDiagTestOffline && !(alsoOnline && diagTestState == kDiagTestOnline)) return false;
    if (replied) replied();
    return true;
}

bool ModemSimulator::CountReply()
{
    // Tested before counting, so the count stops at 4294967295, the largest value that fits the
    // 32-bit fields of the diagnostics reply.
    if (packetsTxed >= kDiagTestCountLimit) {
        RequestStop();
        return false;
    }
    packetsTxed += 1;
    if (countChanged) countChanged();
    return true;
}

// --- the replies ---

std::string ModemSimulator::DataRecordLine(int32_t address, const int16_t* data, int16_t count)
{
    // The array holds one byte value per int16_t. The caller must supply at least count elements
    // and a count that is not negative, since the span checks neither.
    return "R1" + BuildSRecordBody(address, std::span<const int16_t>(data, static_cast<size_t>(count)), count) +
           std::string(kCrLf);
}

std::string ModemSimulator::ValueRecordLine(uint8_t value)
{
    // Type 8 takes one address byte: 80 and the value read as a two-byte
    // address give the address 128 and the value as its one data byte.
    return "R8" + BuildSRecordBody(32768 + value, {}, 0) + std::string(kCrLf);
}

const std::string& ModemSimulator::VersionLine()
{
    static const std::string line = "K-58SR: V2.00  Simulated unit, Copyright (C) Quarvonix";
    return line;
}

std::string ModemSimulator::PsudoLine(int16_t n)
{
    return " " + PatternNumber(n, 3) + "  " + std::string(BlockTestPattern) + std::string(kCrLf);
}

void ModemSimulator::SendAck()
{
    if (!Answers(true)) return;
    Send(std::string(kEndRecord) + std::string(kCrLf));
    Send(std::string(kShortAckRecord) + std::string(kCrLf));
}

void ModemSimulator::SendDiagsReply()
{
    // The order matters: a command that Answers refuses must not use up a count.
    if (!Answers(false) || !CountReply()) return;
    std::array<int16_t, kDiagsReplySize> reply{};
    for (int set = 0; set < 3; ++set) {
        // The readings step after this loop, so the three sets of one reply are identical.
        const std::array<int16_t, 10> readings = {30, 20, battery.Byte(), 50, 0, 50, temperature.Byte(),
                                                  rssi.Byte(), forwardPower.Byte(), reversePower.Byte()};
        std::copy(readings.begin(), readings.end(), reply.begin() + 10 * set);
    }
    StepReadings();
    // The counts follow the 30 readings, four bytes apiece: the index goes 30, 34, 38, 42. They
    // all carry packetsTxed, which already includes this reply.
    int at = 30;
    for (int count = 0; count < 3; ++count) at = PutLongBE(reply, packetsTxed, at);
    Send(DataRecordLine(4000, reply.data(), 16));
    Send(DataRecordLine(4016, reply.data() + 16, 14));
    Send(DataRecordLine(6000, reply.data() + 30, 12));
    SendAck();
}

void ModemSimulator::SendStatsReply()
{
    if (!Answers(false) || !CountReply()) return;
    std::array<int16_t, kStationCount * kStationSize> stations{};
    for (int station = 0; station < kStationCount; ++station) {
        // Station 0 is the master and leaves currentId untouched. The other 15 take successive
        // IDs, and the next reply carries on from where this one ended.
        const ShortUnitId id = SplitUnitId(station == 0 ? masterId : currentId);
        if (station > 0) StepId();
        // Made unsigned before the division, which would round a negative value towards zero:
        // 0x8001 as -32767 / 256 gives -127, so a high byte of 0x81 instead of 0x80.
        const auto shortId = static_cast<uint16_t>(id.ShortId);
        const std::array<int16_t, kStationSize> entry = {static_cast<int16_t>(id.Truncated ? 255 : 127),
                                                         static_cast<int16_t>((shortId / 256) & 255),
                                                         static_cast<int16_t>(shortId & 255),
                                                         rssi.Byte(),
                                                         temperature.Byte(),
                                                         battery.Byte(),
                                                         0,
                                                         forwardPower.Byte(),
                                                         reversePower.Byte()};
        std::copy(entry.begin(), entry.end(), stations.begin() + kStationSize * station);
        StepReadings();
    }
    // 16 stations of 9 bytes make 144 bytes, sent as 9 records at addresses 5000 to 5128. Since 9
    // does not divide 16, a station can straddle two records.
    for (int record = 0; record < kStationCount * kStationSize / kStatsRecordSize; ++record) {
        const int offset = kStatsRecordSize * record;
        Send(DataRecordLine(5000 + offset, stations.data() + offset, kStatsRecordSize));
    }
    SendAck();
}

void ModemSimulator::SendPsudoReply(int16_t lines)
{
    if (!Answers(false)) return;
    Send(std::string(kShortAckRecord) + std::string(kCrLf));
    Send("          ASCII DATA TEST\r\n\r\n");
    // Replaces whatever an earlier request still had owing. Nothing is sent from this count until
    // TxComplete is called.
    psudoLinesLeft = lines;
}

void ModemSimulator::SendVersionReply()
{
    if (!Answers(false)) return;
    Send(VersionLine() + std::string(kCrLf));
    Send(std::string(kShortAckRecord) + std::string(kCrLf));
}

void ModemSimulator::SendEepromReply()
{
    if (!Answers(true)) return;
    std::array<int16_t, kConfigV1ImageSize> image{};
    PackConfigV1Image(image, configSnapshot);
    // Reads 16 * 24 = 384 elements, so kConfigV1ImageSize must not be smaller than that.
    for (int record = 0; record < kEepromRecords; ++record) {
        const int offset = kEepromRecordSize * record;
        Send(DataRecordLine(offset, image.data() + offset, kEepromRecordSize));
    }
    SendAck();
}

void ModemSimulator::SendRssiReply()
{
    if (!Answers(false)) return;
    // The current value goes out first and then RSSI alone steps; the other readings stay put, and
    // the reply is not counted.
    Send(ValueRecordLine(rssi.Byte()));
    rssi.Step();
}

void ModemSimulator::SendSwitchReply()
{
    if (!Answers(false)) return;
    Send(std::string(kSwitchRecord) + std::string(kCrLf));
}

void ModemSimulator::TxComplete()
{
    if (diagTestState == kDiagTestOnline) {
        if (onlineTxComplete) onlineTxComplete();
    } else if (diagTestState == kDiagTestOffline && psudoLinesLeft != 0) {
        // Numbers run downwards: a request for 10 lines sends 10 first and 1 last.
        const std::string line = PsudoLine(psudoLinesLeft);
        // Lowered before the send, so a sink that reports transmit-complete from within the call
        // gets the next line, not this one again.
        --psudoLinesLeft;
        Send(line);
    }
}

// --- the online generator ---

RawDiagPacket ModemSimulator::MakeRawDiagPacket(double unitId, uint8_t rssi, uint8_t temperature, uint8_t battery,
                                                uint8_t forwardPower, uint8_t reversePower)
{
    const ShortUnitId id = SplitUnitId(unitId);
    const auto shortId = static_cast<uint16_t>(id.ShortId);
    uint8_t flags = 1; // the power readings are present
    if (id.Truncated) flags += 16;
    // Bits 8 and 9 of the short ID travel in the flags, and higher bits are not sent. Short ID
    // 0x2A5, not truncated, gives flags 1 + 64 = 65 and the ID byte 0xA5.
    if ((shortId & 0x100) != 0) flags += 32;
    if ((shortId & 0x200) != 0) flags += 64;
    RawDiagPacket packet = {flags, static_cast<uint8_t>(shortId & 255), rssi, temperature, battery, 0,
                            forwardPower, reversePower, 0};
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < packet.size(); ++i) sum += packet[i];
    // Brings the total to a multiple of 256: a sum of 300 gives 212, and 300 + 212 = 512.
    packet[kRawDiagPacketSize - 1] = static_cast<uint8_t>((0u - sum) & 255);
    return packet;
}

bool ModemSimulator::TakeTestPacket(int32_t packetsToSend, RawDiagPacket& packet)
{
    // A packetsToSend of zero or less sets no limit of its own. On this path packet is left
    // unchanged, so the caller must not send it.
    if ((packetsToSend > 0 && packetsTxed >= packetsToSend) || packetsTxed >= kDiagTestCountLimit) {
        RequestStop();
        return false;
    }
    packetsTxed += 1;
    if (countChanged) countChanged();
    // Built before the ID and readings step, so the first packet after a reset carries the start
    // values.
    packet = MakeRawDiagPacket(currentId, rssi.Byte(), temperature.Byte(), battery.Byte(), forwardPower.Byte(),
                               reversePower.Byte());
    StepId();
    StepReadings();
    return true;
}

} // namespace zelt
