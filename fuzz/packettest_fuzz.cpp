// The packet test engine's receive paths and timers, fed decoded frames of
// any opcode and length (up to the 10241 values the port's decoder hands
// over) in any state:
// - no buffer is read or written beyond its end (the frame's values are in a
//   vector of exactly their count, so the sanitizer sees any over-read);
// - the stored echo never holds more than 10240 values, the payload never
//   more than the packet carries;
// - the state is always one of the test's states and the countdowns never
//   go below 0.
//
// Input: a byte with the mode (bits 0-2, of 2, 3, 5, 7, 9), engineering mode
// (bit 3) and ASCII packets (bit 4); the packet-size index (of 4, 8, 16, 64,
// 256, 1000, 10000); the delay (0 to 40); then events, each a kind byte:
// 0 a host frame, 1 an echo frame, 2 a frame of the opcode in the next byte
// (each followed by the count as two bytes, low first, and as many values as
// the input still has, the rest 0), 3 to 5 a tick of the spacing, response
// and echo timers, 6 a CTS drop, 7 a CTS time-out, 8 a stop, 9 a new step.
#include "comm/classcomm.h"
#include "comm/rxtables.h"
#include "core/appmodes.h"
#include "core/messageservice.h"
#include "fuzzsupport.h"
#include "linkpacket/packettestengine.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace zelt;

// The sends on the closed ports say so; nobody reads it here.
class SilentMessages : public MessageService {
public:
    MessageAnswer Show(const Message&) override { return MessageAnswer::Ok; }
};

class NoWindow : public PacketTestWindow {
public:
    bool multiple = false;
    bool GateOpen() override { return true; }
    bool IsMultipleTest() override { return multiple; }
    void SetLabel(PacketLabel, const std::string&) override {}
    void SwitchTimer(PacketTimer, bool) override {}
    void StoreCell() override {}
    void AdvanceSweep() override {}
    void TestStopped(bool) override {}
};

bool KnownState(int32_t state) { return state >= 0 && state <= 10 && state != 1; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    static SilentMessages silent;
    SetMessageService(&silent);
    constexpr std::array<int32_t, 5> kModes = {2, 3, 5, 7, 9};
    constexpr std::array<int16_t, 7> kSizes = {4, 8, 16, 64, 256, 1000, 10000};
    EngineerMode = (data[0] & 8) != 0;
    classComm primary;
    classComm secondary;
    NoWindow window;
    window.multiple = (data[0] & 32) != 0;
    PacketTestEngine engine(primary, secondary, window);
    engine.bytesPerPacket = kSizes[data[1] % kSizes.size()];
    engine.packetDelayUnits = data[2] % 41;
    const PacketStepSettings settings{.mode = kModes[(data[0] & 7) % kModes.size()],
                                      .packetsToSend = 0,
                                      .ratio = 1,
                                      .asciiMode = (data[0] & 16) != 0};
    engine.StartPacketTestStep(settings);

    size_t at = 3;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const uint8_t kind = next();
        switch (kind % 10) {
        case 0:
        case 1:
        case 2: {
            int16_t opcode = kind % 10 == 0 ? engine.hostOpcode : engine.replyOpcode;
            if (kind % 10 == 2) opcode = next();
            const int count = std::min<int>(next() | (next() << 8), kRxMessageDataSize);
            std::vector<int16_t> values(static_cast<size_t>(count), 0);
            for (int16_t& value : values) {
                if (at >= size) break;
                value = next();
            }
            int16_t length = static_cast<int16_t>(count);
            engine.RxDecodedData(opcode, length, values);
            break;
        }
        case 3: engine.timerTestTx_Timer(); break;
        case 4: engine.timerResponse_Timer(); break;
        case 5: engine.timerTestRx_Timer(); break;
        case 6: engine.RxCtsChange(false); break;
        case 7: engine.TxCtsTimeout(); break;
        case 8: engine.StopPacketTest(false); break;
        default: engine.StartPacketTestStep(settings); break;
        }
        FUZZ_CHECK(KnownState(engine.packetTestState));
        FUZZ_CHECK(engine.RemoteEcho().size() <= static_cast<size_t>(kPacketBufferSize));
        FUZZ_CHECK(engine.HostPayload().size() <= static_cast<size_t>(engine.PayloadLength()));
        FUZZ_CHECK(engine.SpacingCountdown() >= 0 && engine.ResponseCountdown() >= 0 && engine.EchoCountdown() >= 0);
    }
    SetMessageService(nullptr);
    return 0;
}
