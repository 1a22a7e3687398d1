// A comm control for unit tests. It records every property set in order (also
// the sets it refuses), keeps the values like the real control, and lets a test
// script the input lines, the output count and the driver's queue, make any
// operation fail with an error text, and push received bytes and events.
#pragma once

#include "comm/commcontrol.h"

#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::test {

class FakeCommControl : public CommControl {
public:
    // "Name=value", flags as "True"/"False", e.g. "RTSEnabled=True", "Handshaking=2",
    // "Settings=9600,n,8,1", "OutputData=?\r".
    std::vector<std::string> sets;
    // The sets of the named properties only, in order.
    std::vector<std::string> SetsOf(std::initializer_list<std::string_view> names) const;

    // Scripted state.
    bool cts = false;
    bool dsr = false;
    bool dcd = false;
    int32_t outputBufferCount = 0; // grows with every accepted OutputData
    // Readings of ClearCommError in order; the last one repeats once they are used.
    std::deque<int32_t> driverQueue;
    int driverQueueReads = 0;

    // Everything OutputData accepted, and the received bytes waiting.
    std::string wire;
    std::string input;

    // The operation ("PortOpen", "CTSState", "OutputData", ...) fails with the
    // text until Succeed is called for it; a set can also fail for one value
    // only ("RTSEnabled=True").
    void Fail(const std::string& operation, const std::string& error) { failures_[operation] = error; }
    void Succeed(const std::string& operation) { failures_.erase(operation); }

    // Raises OnComm at once.
    void RaiseEvent(int eventCode) { RaiseOnComm(eventCode); }
    // Adds received bytes and raises event 2.
    void Receive(std::string_view bytes);
    // Empties the output buffer and raises event 1.
    void DrainOutput();
    // The device goes away: the control closes itself and raises
    // kCommEvDeviceLost; it cannot be opened until the device comes back.
    void LoseDevice(std::string error)
    {
        open = false;
        Fail("PortOpen=True", "The device is not there");
        RaiseDeviceLost(std::move(error));
    }
    void ReturnDevice() { Succeed("PortOpen=True"); }

    // Current values.
    bool open = false;
    bool rts = false;
    bool dtr = false;
    bool breakState = false;
    int handshaking = kHandshakeNone;
    int16_t portNumber = 1;
    std::string settings = "9600,n,8,1";
    int32_t inputBufferSize = 1024;
    int32_t outputBufferSize = 512;
    int32_t receiveThreshold = 0;
    int16_t transferStatus = 0;
    double xferDialogWidth = 0;
    double xferDialogHeight = 0;

    CommStatus SetSettings(std::string_view value) override;
    std::string Settings() const override { return settings; }
    CommStatus SetPortNumber(int16_t value) override;
    int16_t PortNumber() const override { return portNumber; }
    CommStatus SetPortOpen(bool value) override;
    bool PortOpen() const override { return open; }
    CommStatus SetRTSEnabled(bool value) override;
    bool RTSEnabled() const override { return rts; }
    CommStatus SetDTREnabled(bool value) override;
    bool DTREnabled() const override { return dtr; }
    CommStatus SetHandshaking(int value) override;
    int Handshaking() const override { return handshaking; }
    CommReading<bool> CTSState() override { return Read("CTSState", cts); }
    CommReading<bool> DSRState() override { return Read("DSRState", dsr); }
    CommReading<bool> DCDState() override { return Read("DCDState", dcd); }
    CommStatus SetInputBufferSize(int32_t value) override;
    CommStatus SetOutputBufferSize(int32_t value) override;
    int32_t OutputBufferSize() const override { return outputBufferSize; }
    CommReading<int32_t> OutputBufferCount() override { return Read("OutputBufferCount", outputBufferCount); }
    CommReading<int32_t> InputBufferCount() override
    {
        return Read("InputBufferCount", static_cast<int32_t>(input.size()));
    }
    CommStatus SetOutputData(std::string_view data) override;
    CommReading<std::string> InputData() override;
    CommStatus SetReceiveThreshold(int32_t value) override;
    CommStatus SetBreakState(bool value) override;
    CommReading<int32_t> ClearCommError() override;
    CommStatus SetTransferFlag(bool value) override;
    CommStatus SetTransferProtocol(int16_t value) override;
    CommStatus SetUploadFileName(const std::string& value) override;
    CommStatus SetDownloadFolder(const std::string& value) override;
    CommReading<int16_t> TransferStatus() override { return Read("TransferStatus", transferStatus); }
    CommStatus SetTransferDialogMode(int16_t value) override;
    CommReading<double> XferDialogWidth() override { return Read("XferDialogWidth", xferDialogWidth); }
    CommReading<double> XferDialogHeight() override { return Read("XferDialogHeight", xferDialogHeight); }
    CommStatus SetXferDialogLeft(double value) override;
    CommStatus SetXferDialogTop(double value) override;
    // A transfer owns the line while its status reads running (7).
    CommStatus LineFree() override
    {
        return transferStatus == 7 ? CommStatus::Failure("A file transfer is running") : CommStatus();
    }

private:
    // Records the set and answers the scripted failure, if any.
    CommStatus Record(const std::string& name, const std::string& value);
    CommStatus Scripted(const std::string& operation) const;
    template <typename T>
    CommReading<T> Read(const std::string& operation, T value)
    {
        if (CommStatus failed = Scripted(operation); !failed) return {T{}, failed};
        return {value, {}};
    }

    std::map<std::string, std::string> failures_;
    int32_t lastDriverQueue_ = 0;
};

} // namespace zelt::test

#include "comm/ticktimer.h"

namespace zelt::test {

// A polling timer that ticks when the test says so.
class FakeTickTimer : public TickTimer {
public:
    void Fire(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) RaiseTick();
    }
};

} // namespace zelt::test
