// What a window implements to take data from a port object. The port object
// calls each subscriber of a kind with its callback; a window overrides the
// ones it uses and leaves the others empty.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zelt {

class CommClient {
public:
    // A client that goes while still on a port's lists (a window destroyed
    // without its unload) leaves every port's lists first, so no later event
    // calls into it.
    virtual ~CommClient();

    // A decoded sync/escape frame: the fields of its record in the shared table.
    virtual void RxDecodedData(int16_t& /*rxOpCode*/, int16_t& /*rxLength*/, std::span<int16_t> /*rxData*/) {}
    // A decoded RS-485 frame: its record's fields and source address.
    virtual void RxDecodedDataRS485(int16_t& /*rxOpCode*/, int16_t& /*rxLength*/, std::span<int16_t> /*rxData*/,
                                    int32_t& /*srcAddr*/)
    {
    }
    // A decoded VKP message: its slot in the shared VKP table.
    virtual void RxVkpData(int16_t /*rxVkpIndex*/) {}
    // A decoded S-record or reply record: its slot in the shared S-record table.
    virtual void RxSRecordData(int16_t /*rxSRecordIndex*/) {}
    // Every received chunk as it came, one char per byte.
    virtual void RxRawData(const std::string& /*rxStr*/) {}
    // One received line followed by CR LF.
    virtual void RxCrLfData(std::string /*rxStr*/) {}
    virtual void RxBreakSignal() {}
    virtual void RxCtsChange(bool /*ctsFlag*/) {}
    virtual void RxDcdChange(bool /*dcdFlag*/) {}
    virtual void RxDsrChange(bool /*dsrFlag*/) {}
    // A keyed send gave up waiting for CTS.
    virtual void TxCtsTimeout() {}
    // Everything handed to the port has gone out.
    virtual void TxComplete() {}
};

} // namespace zelt
