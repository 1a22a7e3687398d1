// The older family's K58 parameter files: the input as a "*.k58" file,
// imported into a record. Importing the same file a second time changes
// nothing more: whatever the first import took from the file or kept from
// the record, the second finds the same; a file of another kind is refused
// and changes nothing.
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
    // Whatever the input, the layer's parsed copies go when it ends.
    const zelt::fuzz::ParsedFilesDroppedAtEnd dropParsed;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::string path = WriteScratchFile("fuzz.k58", file);
    ConfigV1Record record;
    // A file with none of the sections the importer knows is refused and
    // leaves the record as it was.
    if (!ImportOldModemFile(record, path)) {
        FUZZ_CHECK(record == ConfigV1Record{});
        return 0;
    }
    ConfigV1Record again = record;
    FUZZ_CHECK(ImportOldModemFile(again, path));
    FUZZ_CHECK(again == record);
    return 0;
}
