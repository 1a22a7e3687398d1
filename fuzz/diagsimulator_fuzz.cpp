// The simulated modem's command parser, fed received lines as the port object
// hands them over (or anything else a caller may pass):
// - idle, it sends nothing at all;
// - everything it sends is a whole line or two ending in CR LF: a reply
//   record that decodes as exactly one "R" record with its checksum, the
//   block test's banner, a numbered pattern line, or the version line;
// - the pattern lines left never go beyond 255;
// - a command with "REM" and eight characters in front is answered exactly
//   like the command itself.
//
// Input: a flags byte (bits 0-1: the test state, 3 read as offline; bit 2:
// paused; bits 4-7: transmit-completes after each line), the master, start
// and end unit IDs (4 bytes each), the limits of the five readings (two bytes
// each), then the lines, each ended by LF (the LF is not passed on).
#include "comm/rxtables.h"
#include "comm/srecord.h"
#include "comm/textcommands.h"
#include "core/messageservice.h"
#include "diagnostics/modemsimulator.h"
#include "fuzzsupport.h"

#include <array>
#include <string>
#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

// "Modem Type is not correct!" of the EEPROM answer goes nowhere.
class SilentMessages : public MessageService {
public:
    MessageAnswer Show(const Message&) override { return MessageAnswer::Ok; }
};

bool EndsWithCrLf(const std::string& text) { return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0; }

void CheckSent(const std::string& text)
{
    FUZZ_CHECK(EndsWithCrLf(text));
    if (text == "          ASCII DATA TEST\r\n\r\n") return;
    if (text == ModemSimulator::VersionLine() + "\r\n") return;
    if (text.size() == 72 && text[0] == ' ') {
        const std::string number = text.substr(1, 3);
        FUZZ_CHECK(number >= "001" && number <= "255");
        FUZZ_CHECK(text.substr(4, 2) == "  " && text.substr(6, 64) == BlockTestPattern);
        return;
    }
    FUZZ_CHECK(text[0] == 'R');
    std::array<RxSRecord, kRxRingSize> ring{};
    SRecordDecoder decoder;
    int records = 0;
    FeedRingDecoder(decoder, std::span<RxSRecord, kRxRingSize>(ring), text, [&](const RxSRecord& r) {
        FUZZ_CHECK(r.letter == 'R');
        ++records;
    });
    FUZZ_CHECK(records == 1);
}

struct Simulated {
    ModemSimulator sim;
    std::vector<std::string> sent;

    Simulated(int32_t state, bool paused, const std::array<double, 3>& ids, const std::array<int16_t, 10>& limits)
    {
        sim.sendLine = [this](const std::string& text) { sent.push_back(text); };
        sim.masterId = ids[0];
        sim.startId = ids[1];
        sim.endId = ids[2];
        SteppedReading* readings[] = {&sim.rssi, &sim.temperature, &sim.battery, &sim.forwardPower,
                                      &sim.reversePower};
        for (size_t i = 0; i < 5; ++i) {
            readings[i]->startValue = limits[2 * i];
            readings[i]->endValue = limits[2 * i + 1];
        }
        sim.ResetTestValues();
        sim.diagTestState = state;
        sim.paused = paused;
    }

    void Line(const std::string& line, int txCompletes)
    {
        sim.RxCrLfData(line);
        for (int i = 0; i < txCompletes; ++i) sim.TxComplete();
        FUZZ_CHECK(sim.psudoLinesLeft >= 0 && sim.psudoLinesLeft <= 255);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentMessages messages;
    SetMessageService(&messages);

    InputReader in(data, size);
    const uint8_t flags = in.Byte();
    const int32_t state = (flags & 3) == 3 ? kDiagTestOffline : flags & 3;
    const bool paused = (flags & 4) != 0;
    const int txCompletes = flags >> 4;
    std::array<double, 3> ids{};
    for (double& id : ids) id = in.Long();
    std::array<int16_t, 10> limits{};
    for (int16_t& limit : limits) limit = static_cast<int16_t>(in.Word());
    const std::string_view rest = in.Rest();

    Simulated plain(state, paused, ids, limits);
    Simulated remote(state, paused, ids, limits);
    size_t from = 0;
    while (from <= rest.size()) {
        size_t end = rest.find('\n', from);
        if (end == std::string_view::npos) end = rest.size();
        const std::string line(rest.substr(from, end - from));
        from = end + 1;

        const size_t plainBefore = plain.sent.size();
        const size_t remoteBefore = remote.sent.size();
        plain.Line(line, txCompletes);
        // The same command from a remote unit, when the line is one command.
        const size_t cr = line.find('\r');
        const bool comparable = cr != std::string::npos && line.substr(0, cr).find("REM") == std::string::npos;
        remote.Line(comparable ? "REM0000ABCD" + line : line, txCompletes);
        if (comparable) {
            FUZZ_CHECK(std::vector<std::string>(plain.sent.begin() + static_cast<std::ptrdiff_t>(plainBefore),
                                                plain.sent.end()) ==
                       std::vector<std::string>(remote.sent.begin() + static_cast<std::ptrdiff_t>(remoteBefore),
                                                remote.sent.end()));
        }
    }
    // The pattern lines that are left.
    for (int i = 0; i < 256; ++i) plain.sim.TxComplete();
    FUZZ_CHECK(state != kDiagTestOffline || plain.sim.psudoLinesLeft == 0);

    if (state == kDiagTestIdle) FUZZ_CHECK(plain.sent.empty() && remote.sent.empty());
    for (const std::string& text : plain.sent) CheckSent(text);
    for (const std::string& text : remote.sent) CheckSent(text);
    SetMessageService(nullptr);
    return 0;
}
