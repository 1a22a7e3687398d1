// The modem that the diagnostics test window plays: it answers the modem's
// text commands with the reply lines a modem sends, built from simulated
// readings that step between their limits on every reply, paces the block
// test's pattern lines by transmit-complete, and builds the raw diagnostic
// packets of the online test. Plain code: the window (or a test) hands it the
// received lines and the port's transmit-complete, and takes what it sends
// through the line sink.
#pragma once

#include "model/configv1record.h"
#include "model/onlinediags.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelt {

// What the simulator is doing.
enum DiagTestState : int32_t {
    kDiagTestIdle = 0,
    kDiagTestOnline = 1,  // sending raw diagnostic packets
    kDiagTestOffline = 2, // answering text commands
};

// A simulated reading: runs from its start value to its end value, one step
// per use, and starts again. A start above the end stays at the start.
struct SteppedReading {
    int16_t startValue = 0;
    int16_t endValue = 0;
    int16_t currentValue = 0;

    void Step();
    // The byte that goes on the line.
    uint8_t Byte() const { return static_cast<uint8_t>(currentValue & 255); }
};

// The fixed reply lines, without their CR LF.
inline constexpr std::string_view kShortAckRecord = "R80200FD";
inline constexpr std::string_view kEndRecord = "R9030000FC";
inline constexpr std::string_view kSwitchRecord = "R803800775";

// The counts stop here: the next counted reply or packet stops the test.
inline constexpr double kDiagTestCountLimit = 4294967295.0;

class ModemSimulator {
public:
    int32_t diagTestState = kDiagTestIdle;
    // Counted replies (offline) or packets (online) since Start or Clear.
    double packetsTxed = 0;
    double masterId = 0;
    double startId = 0;
    double endId = 0;
    double currentId = 0;
    SteppedReading rssi;
    SteppedReading temperature;
    SteppedReading battery;
    SteppedReading forwardPower;
    SteppedReading reversePower;
    // Pattern lines of a block test answer still to send.
    int16_t psudoLinesLeft = 0;
    // The older-family configuration that the EEPROM answer ("DE") packs.
    ConfigV1Record configSnapshot{};
    // While set, no command is answered (the pattern lines still go out).
    bool paused = false;

    // The line sink: each call is one send on the chosen port, a reply line
    // with its CR LF (or the block test's banner, two lines).
    std::function<void(const std::string&)> sendLine;
    // The window's side: the count changed (to be shown); a reply went out (the
    // generator's retry timer stops); the count is used up (the test stops as
    // by the Stop button; without a handler the simulator goes idle itself);
    // transmit-complete in the online test (the generator's pacing).
    std::function<void()> countChanged;
    std::function<void()> replied;
    std::function<void()> stopRequested;
    std::function<void()> onlineTxComplete;

    // One received line, with the CR LF the port object appends.
    void RxCrLfData(const std::string& rxStr);
    // The chosen port has sent everything: the next pattern line of a block
    // test answer goes out (offline), or the generator is told (online).
    void TxComplete();

    // The IDs and readings back at their starts, the count at 0.
    void ResetTestValues();
    // What Start does before a test: ResetTestValues, and the pattern lines
    // that a stopped test left are dropped, so that none reaches this test.
    void PrepareTest();

    // The online generator's packet: false (and the test stopped) when the
    // limit (above 0) or the count limit is reached; else the count steps,
    // the packet is built from the current ID and readings, and the ID and
    // the readings step.
    bool TakeTestPacket(int32_t packetsToSend, RawDiagPacket& packet);

    // The raw diagnostic packet of a unit and readings: flags, short ID, the
    // five readings and a checksum that makes the nine bytes add up to 0.
    static RawDiagPacket MakeRawDiagPacket(double unitId, uint8_t rssi, uint8_t temperature, uint8_t battery,
                                           uint8_t forwardPower, uint8_t reversePower);
    // A reply record line "R" + type + S-record body, with CR LF.
    static std::string DataRecordLine(int32_t address, const int16_t* data, int16_t count);
    static std::string ValueRecordLine(uint8_t value);
    // The version banner the simulated unit answers "?" with (without CR LF).
    static const std::string& VersionLine();
    // One pattern line of the block test answer, numbered n, with CR LF.
    static std::string PsudoLine(int16_t n);

private:
    void SendAck();
    void SendDiagsReply();
    void SendStatsReply();
    void SendPsudoReply(int16_t lines);
    void SendVersionReply();
    void SendEepromReply();
    void SendRssiReply();
    void SendSwitchReply();

    // The shared conditions of a reply: not paused, and a test of the kind
    // that answers it running. True when the reply goes out; the retry timer
    // is stopped then.
    bool Answers(bool alsoOnline);
    // The count check and step of the counted replies: false when the test
    // has been stopped instead.
    bool CountReply();
    void RequestStop();
    void Send(const std::string& text);
    void StepReadings();
    void StepId();
};

} // namespace zelt
