#include "core/hexcodec.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A full "REPLY MEMREAD" payload: 24 bytes as spaced hex pairs.
void BM_HexTextToBytes(benchmark::State& state)
{
    const std::string line = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 01 02 03 04 05 06 07 08";
    std::vector<int16_t> image(384);
    for (auto _ : state) benchmark::DoNotOptimize(zelt::HexTextToBytes(image, line, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_HexTextToBytes);

void BM_IdLettersRoundTrip(benchmark::State& state)
{
    double id = 180150000;
    for (auto _ : state) benchmark::DoNotOptimize(zelt::LettersToId(zelt::IdToLetters(id)));
}
BENCHMARK(BM_IdLettersRoundTrip);

} // namespace

#include "comm/classcomm.h"
#include "comm/commclient.h"
#include "comm/crlfsplitter.h"
#include "comm/syncescframe.h"
#include "receivepath.h"
#include "support/fakecommcontrol.h"

#include <array>
#include <memory>

namespace {

// A receive buffer's worth of modem reply lines.
std::string ReplyLines()
{
    std::string text;
    while (text.size() < 16384) text += "REPLY MEMREAD 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF\r\n";
    return text.substr(0, 16384);
}

void BM_CrLfSplitter(benchmark::State& state)
{
    const std::string chunk = ReplyLines();
    zelt::CrLfSplitter splitter;
    for (auto _ : state) {
        size_t offset = 0;
        while (offset < chunk.size()) {
            size_t used = 0;
            benchmark::DoNotOptimize(splitter.Decode(std::string_view(chunk).substr(offset), used));
            offset += used;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.size()));
}
BENCHMARK(BM_CrLfSplitter);

// A receive buffer's worth of good sync/escape frames of 64 data values each,
// every byte value among the data (so SYNC and ESC are escaped now and then).
std::string SyncEscFrames()
{
    const zelt::SyncEscFormat format = zelt::MakeSyncEscFormat(8, 186, 218, false);
    std::vector<int16_t> message(65);
    std::vector<int16_t> frame(zelt::SyncEscFrameCapacity(65));
    std::string text;
    for (int k = 0; text.size() < 16384; ++k) {
        message[0] = static_cast<int16_t>(k & 0x7F);
        for (size_t i = 1; i < message.size(); ++i) message[i] = static_cast<int16_t>((k * 65 + i) & 0xFF);
        const int n = zelt::BuildSyncEscFrame(format, frame, message, false, 0);
        for (int i = 0; i < n; ++i) text += static_cast<char>(frame[static_cast<size_t>(i)]);
    }
    return text.substr(0, 16384);
}

void BM_DecodeSyncEsc(benchmark::State& state)
{
    const std::string chunk = SyncEscFrames();
    const zelt::SyncEscFormat format = zelt::MakeSyncEscFormat(8, 186, 218, false);
    auto ring = std::make_unique<std::array<zelt::RxMessage, zelt::kRxRingSize>>();
    zelt::SyncEscDecoder<zelt::RxMessage> decoder;
    size_t dribble = 0;
    for (auto _ : state) {
        size_t offset = 0;
        while (offset < chunk.size()) {
            size_t used = 0;
            const std::string_view rest = std::string_view(chunk).substr(offset);
            benchmark::DoNotOptimize(decoder.Decode(rest, used, format, *ring, dribble));
            offset += used;
        }
    }
    benchmark::DoNotOptimize(dribble);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.size()));
}
BENCHMARK(BM_DecodeSyncEsc);

// A window that counts what it gets.
using LineWindow = receive_path::CountingWindow<zelt::CommClient>;
using receive_path::SubscribeToEveryKind;

// Every received chunk through the port object's receive event, with one
// window subscribed for every kind.
void BM_ProcessRxAllSubscribed(benchmark::State& state)
{
    const std::string chunk = ReplyLines();
    zelt::test::FakeCommControl control;
    zelt::test::FakeTickTimer timer;
    zelt::classComm port;
    LineWindow window;
    port.InitCommCtrl(control, 0, 1, timer);
    SubscribeToEveryKind(port, window);
    for (auto _ : state) control.Receive(chunk);
    benchmark::DoNotOptimize(window.bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.size()));
    port.ResetCommState();
    port.ReleaseCommCtrl();
}
BENCHMARK(BM_ProcessRxAllSubscribed);

} // namespace

#include "comm/rxtables.h"
#include "comm/srecord.h"
#include "comm/vkpframe.h"

namespace {

// A chunk of back-to-back VKP frames of 64 data characters, and the same run
// with transparent frames.
std::string VkpFrames(bool transparent)
{
    std::string data;
    for (int i = 0; i < 64; ++i) data += static_cast<char>(transparent ? i : 'A' + i % 26);
    const std::string frame = zelt::classComm::MessVkp(data, 180150000, 's', 3);
    std::string text;
    while (text.size() + frame.size() <= 16384) text += frame;
    return text;
}

template <typename Decoder, typename Record>
void DecodeAll(benchmark::State& state, const std::string& chunk)
{
    Decoder decoder;
    std::array<Record, zelt::kRxRingSize> ring{};
    int messages = 0;
    for (auto _ : state) {
        size_t offset = 0;
        while (offset < chunk.size()) {
            size_t used = 0;
            messages += decoder.Decode(std::string_view(chunk).substr(offset), used, ring) >> 8;
            offset += used;
        }
    }
    benchmark::DoNotOptimize(messages);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.size()));
}

void BM_VkpDecoder(benchmark::State& state)
{
    DecodeAll<zelt::VkpDecoder, zelt::RxVkpMessage>(state, VkpFrames(state.range(0) != 0));
}
BENCHMARK(BM_VkpDecoder)->Arg(0)->Arg(1);

// The modem's reply records: a data record of 24 bytes, an acknowledgement and
// the end of the reply, one a line.
void BM_SRecordDecoder(benchmark::State& state)
{
    std::vector<int16_t> data(24);
    for (int i = 0; i < 24; ++i) data[static_cast<size_t>(i)] = static_cast<int16_t>(i * 11);
    const std::string lines = "R1" + zelt::classComm::MessSRecord(0x0180, data, 24) + "\r\nR80200FD\r\nR9030000FC\r\n";
    std::string chunk;
    while (chunk.size() + lines.size() <= 16384) chunk += lines;
    DecodeAll<zelt::SRecordDecoder, zelt::RxSRecord>(state, chunk);
}
BENCHMARK(BM_SRecordDecoder);

} // namespace

#include "support/classcommpeer.h"

#include <map>
#include <random>

namespace {

// Today's transmit queue, kept as the reference: each send takes all pending
// text into a new text behind which the new text goes, and puts the unsent
// rest back, so a send costs a copy of everything that waits.
class CopyingTxQueue {
public:
    explicit CopyingTxQueue(int32_t chunkSize) : chunkSize_(chunkSize) {}
    void Send(const std::string& text)
    {
        std::string taken;
        taken.swap(pending_);
        const std::string s = std::move(taken) + text;
        const int64_t total = static_cast<int64_t>(s.size());
        const int64_t room = int64_t{chunkSize_} - outputCount_;
        const int64_t n = total <= room ? total : (room > 0 ? room : 0);
        outputCount_ += n;
        pending_.insert(0, s, static_cast<size_t>(n));
    }
    size_t Pending() const { return pending_.size(); }

private:
    int32_t chunkSize_;
    int64_t outputCount_ = 0;
    std::string pending_;
};

// The receive path on random noise with one window subscribed for every kind,
// each ENQ the VKP decoder finds answered with an ACK, and the line never
// draining, so the answers pile up as pending text. Argument 0: received
// chunks of 16 KiB; argument 1: 0 for the port object as built, 1 for the
// same run with today's copying queue doing its work for every send beside
// it (the reference). The rate should stay flat as the run grows.
void BM_HeldUpTxQueueOnNoise(benchmark::State& state)
{
    const int chunks = static_cast<int>(state.range(0));
    const bool reference = state.range(1) != 0;
    std::mt19937 random(7);
    std::vector<std::string> noise(64, std::string(16384, '\0'));
    for (std::string& chunk : noise) {
        for (char& c : chunk) c = static_cast<char>(random() & 0xFF);
    }
    size_t sends = 0;
    for (auto _ : state) {
        zelt::test::FakeCommControl control;
        control.outputBufferSize = 16384;
        zelt::test::FakeTickTimer timer;
        zelt::classComm port;
        zelt::classCommTestPeer peer(port);
        LineWindow window;
        port.InitCommCtrl(control, 0, 1, timer);
        SubscribeToEveryKind(port, window);
        CopyingTxQueue copying(peer.txChunkSize());
        const std::string ack(1, '\x06');
        size_t answered = 0;
        for (int k = 0; k < chunks; ++k) {
            control.Receive(noise[static_cast<size_t>(k) % noise.size()]);
            const size_t now = control.wire.size() + peer.pendingTxStr().size();
            if (reference) {
                for (size_t i = answered; i < now; ++i) copying.Send(ack);
            }
            answered = now;
        }
        sends = answered;
        benchmark::DoNotOptimize(window.bytes);
        benchmark::DoNotOptimize(copying.Pending());
        port.ResetCommState();
        port.ReleaseCommCtrl();
    }
    state.counters["acks_per_run"] = static_cast<double>(sends);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chunks * 16384);
}
BENCHMARK(BM_HeldUpTxQueueOnNoise)
    ->ArgsProduct({{1000, 2000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

#ifdef ZELT_BENCH_PREVIOUS_WAY

#include "previousway.h"

#include <chrono>

namespace {

// Today's way in the benchmark's loop and the previous way right after it on
// the same chunk, pass for pass: the rate of each and their ratio (today's
// rate over the previous one: 1 or more is not slower).
void AgainstPrevious(benchmark::State& state, const char* input, const std::string& chunk, receive_path::Pass ours,
                     receive_path::Pass previous)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{};
    Clock::duration previousTime{};
    size_t got = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        got += ours(chunk);
        const auto middle = Clock::now();
        got += previous(chunk);
        previousTime += Clock::now() - middle;
        oursTime += middle - start;
    }
    benchmark::DoNotOptimize(got);
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(chunk.size());
    const double oursSeconds = std::chrono::duration<double>(oursTime).count();
    const double previousSeconds = std::chrono::duration<double>(previousTime).count();
    state.counters["MB/s"] = bytes / oursSeconds / 1e6;
    state.counters["previous_MB/s"] = bytes / previousSeconds / 1e6;
    state.counters["ratio"] = previousSeconds / oursSeconds;
    state.SetLabel(input);
}

std::string AllOf(char c) { return std::string(16384, c); }

std::string RandomBytes()
{
    std::mt19937 random(11);
    std::string chunk(16384, '\0');
    for (char& c : chunk) c = static_cast<char>(random() & 0xFF);
    return chunk;
}

// Reply records and lines, sync/escape frames and VKP frames one after another.
std::string MixedKinds()
{
    const std::string frames = SyncEscFrames().substr(0, 300);
    const std::string vkp = zelt::classComm::MessVkp("DATA", 180150000, 'w', 3);
    std::string chunk;
    while (chunk.size() < 16384) chunk += "R80200FD\r\n          ASCII DATA TEST\r\n" + frames + vkp + "OK\r\n";
    return chunk.substr(0, 16384);
}

struct Input {
    const char* name;
    std::string (*make)();
};

const std::string& InputOf(const std::vector<Input>& inputs, benchmark::State& state, const char*& name)
{
    static std::map<std::string, std::string> made;
    const Input& input = inputs[static_cast<size_t>(state.range(0))];
    name = input.name;
    auto found = made.find(name);
    if (found == made.end()) found = made.emplace(name, input.make()).first;
    return found->second;
}

const std::vector<Input> kVkpInputs = {
    {"all SOH", [] { return AllOf('\x01'); }},
    {"all ACK", [] { return AllOf('\x06'); }},
    {"random", RandomBytes},
    {"frames", [] { return VkpFrames(false); }},
};

void BM_VkpDecoderAgainstPrevious(benchmark::State& state)
{
    const char* name = nullptr;
    const std::string& chunk = InputOf(kVkpInputs, state, name);
    AgainstPrevious(state, name, chunk,
                    receive_path::RingDecoderPass<zelt::VkpDecoder, zelt::RxVkpMessage, zelt::kRxRingSize>(),
                    previous_way::VkpDecoderPass());
}
BENCHMARK(BM_VkpDecoderAgainstPrevious)->DenseRange(0, 3);

const std::vector<Input> kLineInputs = {
    {"all LF", [] { return AllOf('\n'); }},
    {"random", RandomBytes},
    {"reply lines", ReplyLines},
};

void BM_CrLfSplitterAgainstPrevious(benchmark::State& state)
{
    const char* name = nullptr;
    const std::string& chunk = InputOf(kLineInputs, state, name);
    AgainstPrevious(state, name, chunk, receive_path::SplitterPass<zelt::CrLfSplitter>(),
                    previous_way::CrLfSplitterPass());
}
BENCHMARK(BM_CrLfSplitterAgainstPrevious)->DenseRange(0, 2);

const std::vector<Input> kRecordInputs = {
    {"random", RandomBytes},
    {"all R", [] { return AllOf('R'); }},
    {"reply lines", ReplyLines},
};

void BM_SRecordDecoderAgainstPrevious(benchmark::State& state)
{
    const char* name = nullptr;
    const std::string& chunk = InputOf(kRecordInputs, state, name);
    AgainstPrevious(state, name, chunk,
                    receive_path::RingDecoderPass<zelt::SRecordDecoder, zelt::RxSRecord, zelt::kRxRingSize>(),
                    previous_way::SRecordDecoderPass());
}
BENCHMARK(BM_SRecordDecoderAgainstPrevious)->DenseRange(0, 2);

const std::vector<Input> kPortInputs = {
    {"all ACK", [] { return AllOf('\x06'); }},
    {"all SOH", [] { return AllOf('\x01'); }},
    {"all LF", [] { return AllOf('\n'); }},
    {"random", RandomBytes},
    {"reply lines", ReplyLines},
    {"mixed kinds", MixedKinds},
};

// The port object's receive event with one window on every kind.
void BM_PortReceiveAgainstPrevious(benchmark::State& state)
{
    const char* name = nullptr;
    const std::string& chunk = InputOf(kPortInputs, state, name);
    AgainstPrevious(state, name, chunk,
                    receive_path::PortReceivePass<zelt::classComm, zelt::test::FakeCommControl,
                                                  zelt::test::FakeTickTimer, zelt::CommClient>(),
                    previous_way::PortReceivePass());
}
BENCHMARK(BM_PortReceiveAgainstPrevious)->DenseRange(0, 5);

} // namespace

#endif
