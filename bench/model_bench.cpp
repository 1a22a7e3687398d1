#include "model/eepromimage.h"
#include "model/rangetables.h"

#include <benchmark/benchmark.h>

namespace {

// Programming a unit and reading it back: pack, checksum, unpack of one image.
void BM_EepromPackChecksumUnpack(benchmark::State& state)
{
    using namespace zelt;
    InitInfo7204(DefaultTransceiverCopy);
    InitInfo7214(DefaultTransceiverCopy);
    TransceiverRecord record = DefaultTransceiverCopy;
    record.RadioRange = 5;
    record.FrontEndAdj = {74, 127, 190};
    record.RssiTempTableId = 9000;
    for (int i = 0; i < kRssiTableSize; ++i) record.RssiLookup[i] = static_cast<int16_t>(i * 3);
    EepromImage image{};
    EepromParmsRecord unit;
    for (auto _ : state) {
        PackEepromV1(image, record);
        benchmark::DoNotOptimize(ImageChecksum(image, 0, kEepromChecksumIndex - 1));
        benchmark::DoNotOptimize(UnpackEepromV1(unit, image));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EepromPackChecksumUnpack);

} // namespace

#include "core/appfolders.h"
#include "model/parmfiles.h"
#include "model/radspecs.h"
#include "model/startup.h"
#include "startupfiles_reference.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

namespace {

// A user parameter file, a test parameter file and "radspecs.cfg" as a
// program folder holds them, read as start-up reads them.
class StartupFiles {
public:
    StartupFiles()
    {
        using namespace zelt;
        char folder[] = "/tmp/zelt-bench-XXXXXX";
        dir_ = mkdtemp(folder);
        SetProgramFolder(dir_);
        SetConfigFolder(dir_ + "/config");
        InitGlobalDefaults();
        TransceiverRecord test = DefaultTransceiverCopy;
        ConfigRecord user;
        InitUserParmsDefaults(user);
        for (size_t i = 0; i < RadSpecsTable.size(); ++i) RadSpecsTable[i].RxHz = 400000000 + static_cast<int32_t>(i);
        WriteTestParmFile(TestFile(), test);
        WriteUserParmFile(UserFile(), user);
        WriteRadSpecs();
        // Files as start-up finds them: written well before they are read.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    ~StartupFiles()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string TestFile() const { return dir_ + "/default.tst"; }
    std::string UserFile() const { return dir_ + "/default.dat"; }

    static void ReadAsStartupDoes()
    {
        using namespace zelt;
        TransceiverRecord test;
        ConfigRecord user;
        benchmark::DoNotOptimize(ReadTestParmFile(test, DefaultTestFileName()));
        benchmark::DoNotOptimize(ReadUserParmFile(user, DefaultDataFileName()));
        benchmark::DoNotOptimize(ReadRadSpecs());
    }

    // The same files read the old way: every key by a read of its whole file,
    // then one more to see that the file is of its kind.
    void ReadPerKey() const
    {
        for (const std::string& path : {TestFile(), UserFile(), zelt::RadSpecsReadPath()}) {
            for (const auto& [section, key] : keys_.at(path))
                benchmark::DoNotOptimize(zelt::reference::ReadProfileStringPerKey(section, key, "", path));
            benchmark::DoNotOptimize(zelt::reference::HoldsAnySectionPerKey({"x"}, path));
        }
    }

    void ListKeys()
    {
        for (const std::string& path : {TestFile(), UserFile(), zelt::RadSpecsReadPath()})
            keys_[path] = zelt::reference::KeysOf(path);
    }

private:
    std::string dir_;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> keys_;
};

void BM_StartupFileReads(benchmark::State& state)
{
    StartupFiles files;
    files.ListKeys();
    using Clock = std::chrono::steady_clock;
    const auto oursStart = Clock::now();
    int64_t rounds = 0;
    for (auto _ : state) {
        StartupFiles::ReadAsStartupDoes();
        ++rounds;
    }
    const double ours = std::chrono::duration<double>(Clock::now() - oursStart).count() / static_cast<double>(rounds);
    // Today's way, timed in the same run.
    const int64_t referenceRounds = std::clamp<int64_t>(rounds, 3, 30);
    const auto referenceStart = Clock::now();
    for (int64_t i = 0; i < referenceRounds; ++i) files.ReadPerKey();
    const double reference =
        std::chrono::duration<double>(Clock::now() - referenceStart).count() / static_cast<double>(referenceRounds);
    state.counters["ours_us"] = ours * 1e6;
    state.counters["per_key_us"] = reference * 1e6;
    state.counters["ratio"] = reference / ours;
}
BENCHMARK(BM_StartupFileReads)->Unit(benchmark::kMicrosecond);

} // namespace
