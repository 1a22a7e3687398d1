// The alarm/filter file ("*.dia"): the input read as the file, under the
// decimal point or the decimal comma. Whatever it holds, the ID list comes
// out in range, ascending and ended by -1, and the short-ID lists hold each
// short ID of the list once, ascending. The records are then written to a
// new file and read again: the same limits and the same IDs, fractions as
// their nearest whole numbers.
//
// Input: a byte whose bit 0 chooses the decimal comma, then the file's contents.
#include "core/localeinfo.h"
#include "fuzzsupport.h"
#include "model/alarmfilter.h"
#include "model/diagconv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

// The short IDs expected, as one flag per short ID (the set's members in
// ascending order), and how many there are.
struct ShortIdSet {
    std::array<bool, kShortIdCount> has{};
    size_t count = 0;
    void Add(int16_t id)
    {
        if (!has[static_cast<size_t>(id)]) ++count;
        has[static_cast<size_t>(id)] = true;
    }
};

// The tails of the lists past their counts, as they must read. (Compared
// whole with memcmp: a loop over the thousands of places would cost more than
// the rest of an input.)
const std::array<int16_t, kShortIdCount + 1> kNoShortIds{};
const std::array<double, kFilterIdCapacity + 1> kNoIds = [] {
    std::array<double, kFilterIdCapacity + 1> ids{};
    ids.fill(-1);
    return ids;
}();

void CheckShortIds(const std::array<int16_t, kShortIdCount + 1>& list, int16_t count, const ShortIdSet& expected)
{
    FUZZ_CHECK(count >= 0 && count <= kShortIdCount);
    FUZZ_CHECK(static_cast<size_t>(count) == expected.count);
    size_t want = 0;
    for (int i = 0; i < count; ++i, ++want) {
        while (!expected.has[want]) ++want;
        FUZZ_CHECK(list[static_cast<size_t>(i)] == static_cast<int>(want));
    }
    const auto used = static_cast<size_t>(count);
    FUZZ_CHECK(std::memcmp(list.data() + used, kNoShortIds.data(), (list.size() - used) * sizeof(int16_t)) == 0);
}

void CheckRecords()
{
    FUZZ_CHECK(FilterIdCount >= 0 && FilterIdCount <= kFilterIdCapacity);
    ShortIdSet exact{};
    ShortIdSet truncated{};
    for (int i = 0; i < FilterIdCount; ++i) {
        const double id = FilterIds[static_cast<size_t>(i)];
        FUZZ_CHECK(std::isfinite(id) && id >= 0 && id <= kMaxUnitId);
        if (i > 0) FUZZ_CHECK(FilterIds[static_cast<size_t>(i - 1)] <= id);
        const ShortUnitId s = SplitUnitId(id);
        FUZZ_CHECK(s.ShortId >= 0 && s.ShortId < kShortIdCount);
        (s.Truncated ? truncated : exact).Add(s.ShortId);
    }
    const auto used = static_cast<size_t>(FilterIdCount);
    FUZZ_CHECK(std::memcmp(FilterIds.data() + used, kNoIds.data(), (FilterIds.size() - used) * sizeof(double)) == 0);
    CheckShortIds(ExactShortIds, ExactShortIdCount, exact);
    CheckShortIds(TruncatedShortIds, TruncatedShortIdCount, truncated);
    for (float limit : AlarmLimits) FUZZ_CHECK(std::isfinite(limit));
    for (float limit : FilterLimits) FUZZ_CHECK(std::isfinite(limit));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Whatever the input, the layer's parsed copies go when it ends.
    const zelt::fuzz::ParsedFilesDroppedAtEnd dropParsed;
    InputReader in(data, size);
    SetLocaleSeparators((in.Byte() & 1) != 0 ? "," : ".", "-");
    const std::string path = WriteScratchFile("fuzz.dia", in.Rest());

    ResetAlarmFilterRecords();
    ReadAlarmFilterFile(path);
    CheckRecords();

    const LimitSet alarms = AlarmLimits;
    const LimitSet filters = FilterLimits;
    const std::vector<double> ids(FilterIds.begin(), FilterIds.begin() + FilterIdCount);
    const std::string again = ScratchFolder() + "/again.dia";
    std::remove(again.c_str());
    FUZZ_CHECK(WriteAlarmFilterFile(again));

    ResetAlarmFilterRecords();
    ReadAlarmFilterFile(again);
    CheckRecords();
    for (size_t i = 0; i < alarms.size(); ++i) {
        // The settings layer refuses the shortest text of a float within a
        // rounding step of the largest float: such a limit reads back as 0.
        if (std::fabs(alarms[i]) < 1e38f) FUZZ_CHECK(AlarmLimits[i] == alarms[i]);
        if (std::fabs(filters[i]) < 1e38f) FUZZ_CHECK(FilterLimits[i] == filters[i]);
    }
    FUZZ_CHECK(static_cast<size_t>(FilterIdCount) == ids.size());
    for (size_t i = 0; i < ids.size(); ++i) FUZZ_CHECK(FilterIds[i] == std::nearbyint(ids[i]));
    return 0;
}
