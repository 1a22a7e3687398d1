// The port object's S-records: the record body builder and the decoder into
// the port's half of the shared S-record table.
#include "comm/classcomm.h"

#include "comm/srecord.h"

namespace zelt {

std::string classComm::MessSRecord(int32_t tmpAddr, std::span<const int16_t> dataBuf, int16_t messLen)
{
    return BuildSRecordBody(tmpAddr, dataBuf, messLen);
}

int16_t classComm::DecodeSRecord(std::string_view chunk, size_t& used, MessageEnds* ends)
{
    return sRecordDecoder.Decode(chunk, used, SRecordDecoder::Ring(RxSRecordTable.data() + slotBase, kRxRingSize), ends);
}

} // namespace zelt
