// Decoder slots of the receive dispatch whose frame formats are not built yet:
// they take the whole chunk and find no message. Each is replaced by its
// decoder (sync/escape, RS-485, VKP, S-record) in its own source file.
#include "comm/classcomm.h"

namespace zelt {

int16_t classComm::DecodeSyncEsc(std::string_view chunk, size_t& used)
{
    used = chunk.size();
    return 0;
}

int16_t classComm::DecodeSyncEscRS485(std::string_view chunk, size_t& used)
{
    used = chunk.size();
    return 0;
}

} // namespace zelt
