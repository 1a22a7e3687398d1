// The port object's VKP frames: the builder and the decoder into the port's half
// of the shared VKP table.
#include "comm/classcomm.h"

#include "comm/vkpframe.h"

namespace zelt {

std::string classComm::MessVkp(const std::string& srcStr, double srcID, int16_t srcFunc, int16_t srcPort)
{
    return BuildVkpFrame(srcStr, srcID, srcFunc, srcPort);
}

int16_t classComm::DecodeVkp(std::string_view chunk, size_t& used, MessageEnds* ends)
{
    const VkpDecoder::Ring ring(RxVkpMessageTable.data() + slotBase, kRxRingSize);
    if (simulatedVkpProtocol) return vkpDecoder.TakeWholeChunk(chunk, used, ring, simulatedVkpFunction, ends);
    return vkpDecoder.Decode(chunk, used, ring, ends);
}

} // namespace zelt
