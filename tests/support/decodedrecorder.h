// A window that writes down every decoded message a port hands it, with the
// message's contents, in the order of the calls; shared by the receive
// dispatch's tests and fuzz target.
#pragma once

#include "comm/classcomm.h"
#include "comm/commclient.h"
#include "comm/rxtables.h"
#include "support/classcommpeer.h"
#include "support/fakecommcontrol.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::test {

// The calls of one kind, by the prefix each call starts with.
inline std::vector<std::string> CallsOf(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> of;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(of),
                 [&](const std::string& call) { return call.starts_with(prefix); });
    return of;
}

struct DecodedRecorder : CommClient {
    std::vector<std::string> calls;

    // The five kinds of decoded message, or only those asked for.
    void SubscribeTo(classComm& port, bool syncEsc = true, bool rs485 = true, bool vkp = true, bool lines = true,
                     bool records = true)
    {
        if (syncEsc) port.RegisterForDecodedData(*this);
        if (rs485) port.RegisterForDecodedDataRS485(*this);
        if (vkp) port.RegisterForVkpData(*this);
        if (lines) port.RegisterForRxCrLf(*this);
        if (records) port.RegisterForSRecord(*this);
    }

    void RxDecodedData(int16_t& op, int16_t& length, std::span<int16_t> data) override
    {
        calls.push_back("frame:" + std::to_string(op) + Values(length, data));
    }
    void RxDecodedDataRS485(int16_t& op, int16_t& length, std::span<int16_t> data, int32_t& src) override
    {
        calls.push_back("rs485:" + std::to_string(op) + "<" + std::to_string(src) + Values(length, data));
    }
    void RxVkpData(int16_t slot) override
    {
        const RxVkpMessage& m = RxVkpMessageTable[static_cast<size_t>(slot)];
        calls.push_back("vkp:" + std::to_string(static_cast<long long>(m.id)) + "." + std::to_string(m.port) + "." +
                        std::to_string(m.func) + (m.transparent ? "t:" : ":") + m.data);
    }
    void RxCrLfData(std::string line) override { calls.push_back("line:" + line); }
    void RxSRecordData(int16_t slot) override
    {
        const RxSRecord& r = RxSRecordTable[static_cast<size_t>(slot)];
        std::string call = "record:" + std::string(1, static_cast<char>(r.letter)) + std::to_string(r.type) + "@" +
                           std::to_string(r.address);
        const int stored = std::clamp<int>(r.count, 0, kRxSRecordDataSize);
        for (int k = 0; k < stored; ++k) call += " " + std::to_string(r.data[static_cast<size_t>(k)]);
        calls.push_back(call);
    }

private:
    static std::string Values(int16_t length, std::span<int16_t> data)
    {
        std::string values = "/" + std::to_string(length);
        const size_t stored = std::min<size_t>(static_cast<size_t>(std::max<int>(length, 0)), data.size());
        for (size_t k = 0; k < stored; ++k) values += " " + std::to_string(data[k]);
        return values;
    }
};

// What a port's window got, and what the port sent (its ACKs).
struct Reception {
    std::vector<std::string> calls;
    std::string sent;
};

using Subscription = std::function<void(classComm&, DecodedRecorder&)>;

// A port of its own with a recorder subscribed as `subscribe` asks (every
// decoded kind when empty), fed the pieces one read at a time.
inline Reception ReceiveInPieces(const std::vector<std::string_view>& pieces, const Subscription& subscribe = {})
{
    FakeCommControl control;
    FakeTickTimer tick;
    classComm port;
    port.InitCommCtrl(control, 0, 1, tick);
    DecodedRecorder window;
    if (subscribe) {
        subscribe(port, window);
    } else {
        window.SubscribeTo(port);
    }
    classCommTestPeer peer(port);
    control.wire.clear();
    for (std::string_view piece : pieces) peer.ProcessRx(std::string(piece));
    Reception got{window.calls, control.wire};
    port.DeRegisterForAll(window);
    port.ReleaseCommCtrl();
    return got;
}

// Each decoded kind by itself, with the prefix of its recorded calls.
inline std::vector<std::pair<std::string, Subscription>> EachKindAlone()
{
    return {
        {"frame:", [](classComm& p, DecodedRecorder& w) { p.RegisterForDecodedData(w); }},
        {"rs485:", [](classComm& p, DecodedRecorder& w) { p.RegisterForDecodedDataRS485(w); }},
        {"vkp:", [](classComm& p, DecodedRecorder& w) { p.RegisterForVkpData(w); }},
        {"line:", [](classComm& p, DecodedRecorder& w) { p.RegisterForRxCrLf(w); }},
        {"record:", [](classComm& p, DecodedRecorder& w) { p.RegisterForSRecord(w); }},
    };
}

} // namespace zelt::test
