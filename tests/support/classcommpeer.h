// Test access to a port object's private state.
#pragma once

#include "comm/classcomm.h"

#include <ostream>

namespace zelt {

// Wraps a port the test already has and forwards to its private members. The field accessors
// return references, so a test can both read a value and set it, as in peer.txBytes() = 5; such a
// write goes straight into the field and runs none of the port's code. The methods of the same
// names as the port's run the port's own logic on that state.
struct classCommTestPeer {
    explicit classCommTestPeer(classComm& port) : p(port) {}
    // Held by reference and not owned: the port must outlive the peer and every reference taken
    // from it.
    classComm& p;

    int16_t& slotBase() { return p.slotBase; }
    int32_t& workingBaudRate() { return p.workingBaudRate; }
    int16_t& workingDataBits() { return p.workingDataBits; }
    int16_t& workingStopBits() { return p.workingStopBits; }
    std::string& workingParityStr() { return p.workingParityStr; }
    bool& workingIgnoreDCD() { return p.workingIgnoreDCD; }
    bool& extendedLengthMode() { return p.extendedLengthMode; }
    bool& simulatedVkpProtocol() { return p.simulatedVkpProtocol; }
    int16_t& simulatedVkpFunction() { return p.simulatedVkpFunction; }
    std::array<int32_t, 3>& vkpBaudList() { return p.vkpBaudList; }
    void BuildVkpBaudList() { p.BuildVkpBaudList(); }
    double& bytesPerSecond() { return p.bytesPerSecond; }
    int32_t& txChunkSize() { return p.txChunkSize; }
    // Runs the port's method, whereas txChunkSize() above is the bare field; a test can set one
    // and look at the other.
    int32_t GetTxChunkSize() { return p.GetTxChunkSize(); }
    float GetTxTailDelay() { return p.GetTxTailDelay(); }
    bool& forcedOpen() { return p.forcedOpen; }
    bool& rtsLine() { return p.rtsLine; }
    bool& dtrLine() { return p.dtrLine; }
    bool& ctsLine() { return p.ctsLine; }
    bool& dcdLine() { return p.dcdLine; }
    bool& dsrLine() { return p.dsrLine; }
    double& txBytes() { return p.txBytes; }
    double& rxBytes() { return p.rxBytes; }
    double& framingErrors() { return p.framingErrors; }
    double& dribbleBytes() { return p.dribbleBytes; }
    // The four Add calls count through the port's methods. The references above them let a test
    // set a starting total first and read the new one afterwards.
    void AddTxBytes(int32_t n) { p.AddTxBytes(n); }
    void AddRxBytes(int32_t n) { p.AddRxBytes(n); }
    void AddFramingErrors(int32_t n) { p.AddFramingErrors(n); }
    void AddDribbleBytes(int32_t n) { p.AddDribbleBytes(n); }

    // Registry and send path.
    std::vector<CommClient*>& subscribers(CommSubscription kind) { return p.Subscribers(kind); }
    // The callable is taken by value, so it should capture by reference whatever the test wants to
    // read after the calls.
    template <typename Call>
    void ForEachSubscriber(CommSubscription kind, Call call)
    {
        p.ForEachSubscriber(kind, call);
    }
    PendingText& pendingTxStr() { return p.pendingTxStr; }
    int32_t& pendingTxMode() { return p.pendingTxMode; }
    int32_t& dcdWaitTicks() { return p.dcdWaitTicks; }
    int32_t& ctsWaitTicks() { return p.ctsWaitTicks; }
    int32_t& ctsBusyTicks() { return p.ctsBusyTicks; }
    bool ContinuePendingTx() { return p.ContinuePendingTx(); }
    // Static, so the conversion can be tested without a port object.
    static int32_t TimeoutTicks(double seconds) { return classComm::TimeoutTicks(seconds); }

    // Receive path.
    int16_t& rxBurstTicks() { return p.rxBurstTicks; }
    bool& keyedSendActive() { return p.keyedSendActive; }
    // Hands text straight to the receive code with no comm control event. One call stands for one
    // read, so a message can be split over several calls to test how its parts are joined.
    void ProcessRx(const std::string& text) { p.ProcessRx(text); }
    void DeliverDecodedDataRS485(int first, int count) { p.DeliverDecodedDataRS485(first, count); }
    void DeliverVkpData(int first, int count) { p.DeliverVkpData(first, count); }
};

// How a failed expectation shows the pending text.
inline void PrintTo(const PendingText& text, std::ostream* out) { *out << '"' << text.View() << '"'; }

} // namespace zelt
