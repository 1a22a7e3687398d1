// The parameter files: the input as a user parameter file, a test parameter
// file or a radio specifications file, read into its records. User and test
// parameter records are then written and read again into fresh records,
// which come out the same (whatever the first read took from the input
// survives a save); a file of another kind is refused and changes nothing.
// The radio specifications file is only read.
//
// Input: a byte whose value modulo 3 chooses the file (0: user parameters,
// 1: test parameters, 2: radio specifications), then the file's contents.
#include "core/appfolders.h"
#include "fuzzsupport.h"
#include "model/configrecord.h"
#include "model/parmfiles.h"
#include "model/radspecs.h"
#include "model/transceiverrecord.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Whatever the input, the layer's parsed copies go when it ends.
    const zelt::fuzz::ParsedFilesDroppedAtEnd dropParsed;
    InputReader in(data, size);
    const int kind = in.Byte() % 3;
    const std::string_view file = in.Rest();

    if (kind == 0) {
        const std::string path = WriteScratchFile("fuzz.dat", file);
        ConfigRecord record;
        // A file with none of the sections the reader knows is refused and
        // leaves the record as it was.
        if (!ReadUserParmFile(record, path)) {
            FUZZ_CHECK(record == ConfigRecord{});
            return 0;
        }
        const std::string again = ScratchFolder() + "/again.dat";
        std::remove(again.c_str());
        FUZZ_CHECK(WriteUserParmFile(again, record));
        ConfigRecord reread;
        FUZZ_CHECK(ReadUserParmFile(reread, again));
        FUZZ_CHECK(reread.Flash == record.Flash);
    }

    if (kind == 1) {
        const std::string path = WriteScratchFile("fuzz.tst", file);
        TransceiverRecord record;
        if (!ReadTestParmFile(record, path)) {
            FUZZ_CHECK(record == TransceiverRecord{});
            return 0;
        }
        const std::string again = ScratchFolder() + "/again.tst";
        std::remove(again.c_str());
        FUZZ_CHECK(WriteTestParmFile(again, record));
        TransceiverRecord reread;
        FUZZ_CHECK(ReadTestParmFile(reread, again));
        FUZZ_CHECK(reread == record);
    }

    if (kind == 2) {
        // In a configuration folder of its own.
        const std::string folder = ScratchFolder() + "/config";
        mkdir(folder.c_str(), 0700);
        SetConfigFolder(folder);
        WriteScratchFile("config/radspecs.cfg", file);
        RadSpecsTable = {};
        // A file with none of the board sections is refused and the table
        // stays as it was.
        if (!ReadRadSpecs()) FUZZ_CHECK(RadSpecsTable == RadSpecsArray{});
    }
    return 0;
}
