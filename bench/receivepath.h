// What the receive-path benchmarks do alike with today's port object and the
// previous way's, each compiled in its own namespace: the window that takes
// every kind, its subscriptions, and one pass of a chunk through a decoder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace receive_path {

// A window on every kind of data that counts what it gets.
template <typename Client>
struct CountingWindow : Client {
    size_t bytes = 0;
    size_t messages = 0;
    void RxCrLfData(std::string line) override { bytes += line.size(); }
    void RxVkpData(int16_t) override { ++messages; }
    void RxSRecordData(int16_t) override { ++messages; }
};

template <typename Port, typename Window>
void SubscribeToEveryKind(Port& port, Window& window)
{
    port.RegisterForDecodedData(window);
    port.RegisterForDecodedDataRS485(window);
    port.RegisterForVkpData(window);
    port.RegisterForRawData(window);
    port.RegisterForTxComplete(window);
    port.RegisterForRxBreak(window);
    port.RegisterForSRecord(window);
    port.RegisterForRxCrLf(window);
}

// The chunk through a decoder until all of it is used, as the dispatch feeds
// it; answers the messages completed. `decode` is called as
// decode(rest, used) and answers the decoder's result.
template <typename Decode>
size_t FeedWhole(std::string_view chunk, Decode decode)
{
    size_t messages = 0;
    size_t offset = 0;
    while (offset < chunk.size()) {
        size_t used = 0;
        messages += static_cast<size_t>(decode(chunk.substr(offset), used) >> 8) & 255;
        if (used == 0) break;
        offset += used;
    }
    return messages;
}

// One pass of a chunk through a decoder, or a port object, of its own (its
// state carries over from pass to pass); answers what it completed or
// delivered.
using Pass = std::function<size_t(const std::string& chunk)>;

// A decoder of a 32-slot ring.
template <typename Decoder, typename Record, size_t RingSize>
Pass RingDecoderPass()
{
    struct State {
        Decoder decoder;
        std::array<Record, RingSize> ring{};
    };
    auto state = std::make_shared<State>();
    return [state](const std::string& chunk) {
        return FeedWhole(chunk, [&](std::string_view rest, size_t& used) {
            return state->decoder.Decode(rest, used, state->ring);
        });
    };
}

template <typename Splitter>
Pass SplitterPass()
{
    auto splitter = std::make_shared<Splitter>();
    return [splitter](const std::string& chunk) {
        return FeedWhole(chunk, [&](std::string_view rest, size_t& used) { return splitter->Decode(rest, used); });
    };
}

// The port object's receive event with a window on every kind; what the port
// sends (the ACKs of the VKP messages that want one) is taken off the line
// after each pass.
template <typename Port, typename Control, typename Timer, typename Client>
Pass PortReceivePass()
{
    struct State {
        Control control;
        Timer timer;
        Port port;
        CountingWindow<Client> window;
        State()
        {
            port.InitCommCtrl(control, 0, 1, timer);
            SubscribeToEveryKind(port, window);
        }
        ~State()
        {
            port.DeRegisterForAll(window);
            port.ReleaseCommCtrl();
        }
    };
    auto state = std::make_shared<State>();
    return [state](const std::string& chunk) {
        state->control.Receive(chunk);
        state->control.wire.clear();
        state->control.sets.clear();
        state->control.outputBufferCount = 0;
        return state->window.messages;
    };
}

} // namespace receive_path
