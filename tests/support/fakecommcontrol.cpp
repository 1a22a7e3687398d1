/*
 * Stands in for a serial control with plain fields and a log of the sets. Each setter first goes
 * through Record, which logs the attempt and looks up a scripted failure; only a set that gets
 * past it reaches the setter's own checks and then the field. Received bytes gather in input until
 * InputData takes them, while sent bytes are appended to wire and counted against the output
 * buffer until DrainOutput clears the count.
 */
#include "support/fakecommcontrol.h"

#include "core/numtext.h"

#include <algorithm>

namespace zelt::test {

namespace {

std::string FlagText(bool value) { return value ? "True" : "False"; }
std::string Number(double value) { return FormatWholeNumber(value); }

} // namespace

std::vector<std::string> FakeCommControl::SetsOf(std::initializer_list<std::string_view> names) const
{
    std::vector<std::string> picked;
    for (const std::string& set : sets) {
        // Cuts at the first '=', so a value that holds one itself, as in "OutputData=a=b", still
        // matches by name.
        const std::string_view name = std::string_view(set).substr(0, set.find('='));
        if (std::find(names.begin(), names.end(), name) != names.end()) picked.push_back(set);
    }
    return picked;
}

void FakeCommControl::Receive(std::string_view bytes)
{
    // The bytes go in before the event, so a handler that calls InputData finds them. The event
    // comes whatever receiveThreshold holds.
    input += bytes;
    RaiseEvent(kCommEvReceive);
}

void FakeCommControl::DrainOutput()
{
    // Cleared before the event, so a handler that sends again has the whole buffer free. wire
    // keeps its bytes.
    outputBufferCount = 0;
    RaiseEvent(kCommEvSend);
}

CommStatus FakeCommControl::Scripted(const std::string& operation) const
{
    const auto found = failures_.find(operation);
    if (found != failures_.end()) return CommStatus::Failure(found->second);
    return {};
}

CommStatus FakeCommControl::Record(const std::string& name, const std::string& value)
{
    sets.push_back(name + "=" + value);
    // A failure for this one value is tried before one for the name alone, so its text wins when
    // both are scripted.
    if (CommStatus exact = Scripted(sets.back()); !exact) return exact;
    return Scripted(name);
}

CommStatus FakeCommControl::SetSettings(std::string_view value)
{
    if (CommStatus status = Record("Settings", std::string(value)); !status) return status;
    CommLineFormat format;
    // Text that does not parse is refused after being logged, and the former settings stay.
    if (CommStatus parsed = ParseCommSettings(value, format); !parsed) return parsed;
    settings = std::string(value);
    return {};
}

CommStatus FakeCommControl::SetPortNumber(int16_t value)
{
    if (CommStatus status = Record("PortNumber", Number(value)); !status) return status;
    // Refused while open even for the number already in use.
    if (open) return CommStatus::Failure("The port number cannot change while the port is open");
    portNumber = value;
    return {};
}

CommStatus FakeCommControl::SetPortOpen(bool value)
{
    if (CommStatus status = Record("PortOpen", FlagText(value)); !status) return status;
    open = value;
    return {};
}

CommStatus FakeCommControl::SetRTSEnabled(bool value)
{
    if (CommStatus status = Record("RTSEnabled", FlagText(value)); !status) return status;
    rts = value;
    return {};
}

CommStatus FakeCommControl::SetDTREnabled(bool value)
{
    if (CommStatus status = Record("DTREnabled", FlagText(value)); !status) return status;
    dtr = value;
    return {};
}

CommStatus FakeCommControl::SetHandshaking(int value)
{
    if (CommStatus status = Record("Handshaking", Number(value)); !status) return status;
    handshaking = value;
    return {};
}

CommStatus FakeCommControl::SetInputBufferSize(int32_t value)
{
    if (CommStatus status = Record("InputBufferSize", Number(value)); !status) return status;
    inputBufferSize = value;
    return {};
}

CommStatus FakeCommControl::SetOutputBufferSize(int32_t value)
{
    if (CommStatus status = Record("OutputBufferSize", Number(value)); !status) return status;
    outputBufferSize = value;
    return {};
}

CommStatus FakeCommControl::SetOutputData(std::string_view data)
{
    if (CommStatus status = Record("OutputData", std::string(data)); !status) return status;
    if (!open) return CommStatus::Failure("The port is not open");
    // Data is taken whole or not at all: with a size of 512 and a count of 500, 12 bytes fit and
    // 13 are refused. The 64-bit subtraction cannot overflow.
    if (static_cast<int64_t>(data.size()) > int64_t{outputBufferSize} - outputBufferCount) {
        return CommStatus::Failure("The output buffer is full");
    }
    wire += data;
    outputBufferCount += static_cast<int32_t>(data.size());
    return {};
}

CommReading<std::string> FakeCommControl::InputData()
{
    // A scripted failure leaves the waiting bytes in input for a later call.
    if (CommStatus failed = Scripted("InputData"); !failed) return {{}, failed};
    std::string taken;
    taken.swap(input);
    return {taken, {}};
}

CommStatus FakeCommControl::SetReceiveThreshold(int32_t value)
{
    if (CommStatus status = Record("ReceiveThreshold", Number(value)); !status) return status;
    receiveThreshold = value;
    return {};
}

CommStatus FakeCommControl::SetBreakState(bool value)
{
    if (CommStatus status = Record("BreakState", FlagText(value)); !status) return status;
    breakState = value;
    return {};
}

CommReading<int32_t> FakeCommControl::ClearCommError()
{
    ++driverQueueReads;
    // A failing call is counted but uses up no reading. With 5 and 0 queued, successive good calls
    // give 5, 0, 0.
    if (CommStatus failed = Scripted("ClearCommError"); !failed) return {0, failed};
    if (!driverQueue.empty()) {
        lastDriverQueue_ = driverQueue.front();
        driverQueue.pop_front();
    }
    return {lastDriverQueue_, {}};
}

// The transfer setters are only logged; no field keeps the value.
CommStatus FakeCommControl::SetTransferFlag(bool value) { return Record("TransferFlag", FlagText(value)); }
CommStatus FakeCommControl::SetTransferProtocol(int16_t value) { return Record("TransferProtocol", Number(value)); }
CommStatus FakeCommControl::SetUploadFileName(const std::string& value) { return Record("UploadFileName", value); }
CommStatus FakeCommControl::SetDownloadFolder(const std::string& value) { return Record("DownloadFolder", value); }
CommStatus FakeCommControl::SetTransferDialogMode(int16_t value) { return Record("TransferDialogMode", Number(value)); }
CommStatus FakeCommControl::SetXferDialogLeft(double value) { return Record("XferDialogLeft", Number(value)); }
CommStatus FakeCommControl::SetXferDialogTop(double value) { return Record("XferDialogTop", Number(value)); }

} // namespace zelt::test
