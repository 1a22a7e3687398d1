// Sync/escape frames in their plain form: see syncescfuzz.h.
#include "syncescfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zelt::fuzz::RunSyncEscTarget<zelt::RxMessage>(data, size);
}
