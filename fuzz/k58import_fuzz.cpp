// The older family's K58 parameter files: the input as a "*.k58" file,
// imported into a record. Importing the same file a second time changes
// nothing more: whatever the first import took from the file or kept from
// the record, the second finds the same.
//
// Input: the file's contents.
#include "fuzzsupport.h"
#include "model/configv1record.h"
#include "model/k58import.h"

namespace {

using namespace zelt;
using namespace zelt::fuzz;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::string path = WriteScratchFile("fuzz.k58", file);
    ConfigV1Record record;
    FUZZ_CHECK(ImportOldModemFile(record, path));
    ConfigV1Record again = record;
    FUZZ_CHECK(ImportOldModemFile(again, path));
    FUZZ_CHECK(again == record);
    return 0;
}
