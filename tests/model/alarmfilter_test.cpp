/*
 * Checks how alarm limits, filter limits and filter IDs survive a trip through a profile file, how
 * limits are clamped, how short IDs are derived and how an ID list is edited. The file tests write
 * text, read it into the global records, write those back and look at single keys or the whole
 * file. The records are shared by the file and short ID tests and are not reset between them, so a
 * test must fill or read them before it relies on them. The clamping and list tests work on local
 * objects instead.
 */
#include "model/alarmfilter.h"

#include "core/localeinfo.h"
#include "core/profile.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

using test::TempDir;

// Copies only the counted entries, so the -1 end marker behind them is left out and has to be
// checked separately.
std::vector<double> SharedIds()
{
    return std::vector<double>(FilterIds.begin(), FilterIds.begin() + FilterIdCount);
}

// The count decides how much of the array is valid; what lies behind it is not looked at.
std::vector<int16_t> ShortIds(const std::array<int16_t, kShortIdCount + 1>& list, int16_t count)
{
    return std::vector<int16_t>(list.begin(), list.begin() + count);
}

// The default text tells a key that is absent from one that is present but empty, which matters
// where unused ID keys must be written out empty.
std::string Key(const std::string& file, const std::string& section, const std::string& key)
{
    return ReadProfileString(section, key, "<missing>", file);
}

class AlarmFilterFile : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves a test early, so a comma separator cannot leak into the next
    // test.
    void TearDown() override { SetLocaleSeparators(".", "-"); }

    std::string Write(const std::string& text)
    {
        TempDir::WriteFile(file, text);
        return file;
    }

    TempDir dir;
    // Must stay declared below dir, because members are initialised in declaration order and this
    // one uses it.
    std::string file = dir.file("filter.dia");
};

TEST_F(AlarmFilterFile, MissingFileGivesTheDefaultsAndNoIds)
{
    ReadAlarmFilterFile(dir.file("none.dia"));
    // A record holds low and high pairs: RSSI at 0 and 1, temperature at 2 and 3, battery at 4 and
    // 5, forward power at 6 and 7, reverse power at 8 and 9.
    EXPECT_EQ(AlarmLimits, (LimitSet{-130, -40, -70, 170, 6.5f, 20, 1.5f, 6, 0, 2.5f}));
    EXPECT_EQ(FilterLimits, (LimitSet{-140, -30, -80, 180, 5, 22, 0.1f, 8, 0, 4.5f}));
    EXPECT_EQ(FilterIdCount, 0);
    EXPECT_EQ(FilterIds[0], -1);
    EXPECT_EQ(ExactShortIdCount, 0);
    EXPECT_EQ(TruncatedShortIdCount, 0);
}

// The IDs a file's ID keys give, sorted, and the keys they are written back as.
TEST_F(AlarmFilterFile, AwkwardIdsReadAndWriteBack)
{
    struct Case {
        const char* keys;
        std::vector<double> read;
        const char* key00; // written back
    };
    // IDs from 0 to 4294967295 are kept; 4294967296 is one too many and is skipped. An item that
    // does not convert, or a -1, ends the whole list, later keys included: "1,2," followed by 5 in
    // the next key gives only 1 and 2. When written, 12.5 becomes 12, 13.5 becomes 14 and 0.4
    // becomes 0.
    const Case cases[] = {
        {"Filter IDs 00=7\r\nFilter IDs 01=9,3\r\n", {3, 7, 9}, "3,7,9"},
        {"Filter IDs 05=12,4\r\n", {4, 12}, "4,12"},
        {"Filter IDs 00= 8 , 9 \r\n", {8, 9}, "8,9"},
        // An item that does not convert ends the list.
        {"Filter IDs 00=1,2,,3\r\n", {1, 2}, "1,2"},
        {"Filter IDs 00=1,2,\r\nFilter IDs 01=5\r\n", {1, 2}, "1,2"},
        {"Filter IDs 00=abc,4\r\n", {}, ""},
        // -1 is the end marker.
        {"Filter IDs 00=4,-1,6\r\n", {4}, "4"},
        {"Filter IDs 00=-1\r\nFilter IDs 01=6\r\n", {}, ""},
        // Negative and too large: passed over, the list goes on.
        {"Filter IDs 00=-5,8,-0.5,-2\r\nFilter IDs 01=4294967296,4294967295,6\r\n", {6, 8, 4294967295.0},
         "6,8,4294967295"},
        // A number beyond any range does not convert.
        {"Filter IDs 00=6,1e400,7\r\n", {6}, "6"},
        // Fractions stay and are written back as whole numbers, halves to even.
        {"Filter IDs 00=12.5,3,13.5,0.4\r\n", {0.4, 3, 12.5, 13.5}, "0,3,12,14"},
        // Repeats and 0 stay until the editor commits.
        {"Filter IDs 00=5,0,5\r\n", {0, 5, 5}, "0,5,5"},
        {"Filter IDs 00=-0\r\n", {0}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ReadAlarmFilterFile(Write(std::string("[Filters]\r\n") + c.keys));
        EXPECT_EQ(SharedIds(), c.read);
        // The end marker has to follow the last ID directly, also when the list is empty.
        EXPECT_EQ(FilterIds[static_cast<size_t>(FilterIdCount)], -1);
        ASSERT_TRUE(WriteAlarmFilterFile(file));
        EXPECT_EQ(Key(file, "Filters", "Filter IDs 00"), c.key00);
        // Every row has few enough IDs for key 00, so IDs that came from key 01 or 05 move there
        // and their old keys must end up empty.
        EXPECT_EQ(Key(file, "Filters", "Filter IDs 01"), "");
        EXPECT_EQ(Key(file, "Filters", "Filter IDs 05"), "");
    }
}

TEST_F(AlarmFilterFile, IsWrittenKeyByKeyInItsLayout)
{
    AlarmLimits = {-130, -40, -70, 170, 6.5f, 20, 1.5f, 6, 0, 2.5f};
    // The 7.8 differs from the default of 8, so the read-back below cannot pass on default values
    // alone.
    FilterLimits = {-140, -30, -80, 180, 5, 22, 0.1f, 7.8f, 0, 4.5f};
    FilterIds.fill(-1);
    // One ID more than the 32 a key holds, so 1032 spills over into key 01.
    for (int i = 0; i < 33; ++i) FilterIds[static_cast<size_t>(i)] = 1000 + i;
    FilterIdCount = 33;
    ASSERT_TRUE(WriteAlarmFilterFile(file));

    std::string ids00;
    for (int i = 0; i < 32; ++i) ids00 += (i > 0 ? "," : "") + std::to_string(1000 + i);
    std::string expected = "[Alarms]\r\nLow RSSI=-130\r\nHigh RSSI=-40\r\nLow Temperature=-70\r\n"
                           "High Temperature=170\r\nLow Battery=6.5\r\nHigh Battery=20\r\nLow Forward Power=1.5\r\n"
                           "High Forward Power=6\r\nLow Reverse Power=0\r\nHigh Reverse Power=2.5\r\n"
                           "[Filters]\r\nLow RSSI=-140\r\nHigh RSSI=-30\r\nLow Temperature=-80\r\n"
                           "High Temperature=180\r\nLow Battery=5\r\nHigh Battery=22\r\nLow Forward Power=0.1\r\n"
                           "High Forward Power=7.8\r\nLow Reverse Power=0\r\nHigh Reverse Power=4.5\r\n"
                           "Filter IDs 00=" + ids00 + "\r\nFilter IDs 01=1032\r\n";
    // Keys up to 99 are written even when they have no IDs, which is what clears leftovers from a
    // longer list.
    for (int n = 2; n < 100; ++n) expected += FilterIdKey(n) + "=\r\n";
    EXPECT_EQ(TempDir::ReadFile(file), expected);

    // Read back: the same records.
    const LimitSet alarms = AlarmLimits;
    const LimitSet filters = FilterLimits;
    // Wipes the records first, so that the values compared below come from the file.
    ResetAlarmFilterRecords();
    ReadAlarmFilterFile(file);
    EXPECT_EQ(AlarmLimits, alarms);
    EXPECT_EQ(FilterLimits, filters);
    EXPECT_EQ(FilterIdCount, 33);
    EXPECT_EQ(FilterIds[32], 1032);

    // Rewriting a file with fewer IDs empties the keys no longer used.
    FilterIdCount = 1;
    // The marker moves together with the count; the older IDs from index 2 on stay in the array
    // and must not be written.
    FilterIds[1] = -1;
    ASSERT_TRUE(WriteAlarmFilterFile(file));
    EXPECT_EQ(Key(file, "Filters", "Filter IDs 00"), "1000");
    EXPECT_EQ(Key(file, "Filters", "Filter IDs 01"), "");
}

TEST_F(AlarmFilterFile, HoldsAtMost2048Ids)
{
    std::string text = "[Filters]\r\n";
    int id = 1;
    // 65 keys of 32 IDs make 2080, which is 32 more than the list can hold.
    for (int n = 0; n < 65; ++n) {
        text += FilterIdKey(n) + "=";
        for (int i = 0; i < 32; ++i) text += (i > 0 ? "," : "") + std::to_string(id++);
        text += "\r\n";
    }
    ReadAlarmFilterFile(Write(text));
    EXPECT_EQ(FilterIdCount, 2048);
    EXPECT_EQ(FilterIds[2047], 2048);
    // The marker needs a place of its own behind a full list, so the array is one longer than the
    // capacity.
    EXPECT_EQ(FilterIds[2048], -1);
    ASSERT_TRUE(WriteAlarmFilterFile(file));
    // Key 63 starts after 63 x 32 = 2016 IDs, hence with 2017. Key 64 had IDs in the text but is
    // emptied, as they were never taken in.
    EXPECT_EQ(Key(file, "Filters", "Filter IDs 63").substr(0, 5), "2017,");
    EXPECT_EQ(Key(file, "Filters", "Filter IDs 64"), "");
}

TEST_F(AlarmFilterFile, LimitsReadUnderEitherSeparatorAndBadTextKeepsTheValue)
{
    // Mixes both decimal signs, so each pass reads one number in the current locale's form and one
    // in the other form.
    const std::string text = "[Alarms]\r\nLow Battery=6,5\r\nHigh Battery=7.5\r\nLow RSSI=abc\r\nHigh RSSI=\r\n";
    for (const char* separator : {".", ","}) {
        SCOPED_TRACE(separator);
        SetLocaleSeparators(separator, "-");
        // Neither value is a default (-130 and -40), so a kept value can be told from a reset one.
        AlarmLimits[0] = -99;
        AlarmLimits[1] = -55;
        ReadAlarmFilterFile(Write(text));
        EXPECT_EQ(AlarmLimits[4], 6.5f);
        EXPECT_EQ(AlarmLimits[5], 7.5f);
        EXPECT_EQ(AlarmLimits[0], -99); // does not convert: kept
        EXPECT_EQ(AlarmLimits[1], -55); // empty: kept
        EXPECT_EQ(AlarmLimits[2], -70); // missing: the default
    }
    // Written in the locale's form.
    ASSERT_TRUE(WriteAlarmFilterFile(file));
    // The loop's last pass left the comma in force, so the limits are written with it.
    EXPECT_EQ(Key(file, "Alarms", "Low Battery"), "6,5");
    EXPECT_EQ(Key(file, "Filters", "Low Forward Power"), "0,1");
}

TEST_F(AlarmFilterFile, AnUnwritableFileIsReportedAsNotWritten)
{
    // The parent directory does not exist, so the file cannot be created.
    EXPECT_FALSE(WriteAlarmFilterFile(dir.file("missing/filter.dia")));
    EXPECT_FALSE(WriteAlarmFilterFile(""));
}

TEST(ShortIdLists, SortTheIdsAndCollectEachShortIdOnce)
{
    FilterIds.fill(-1);
    // The short ID is the low ten bits: 1029 and 2053 both give 5, and 4294967295 gives 1023. IDs
    // below 1024 go to the exact list, larger ones to the truncated list, each short ID once per
    // list. So 5 and 1023 appear in both.
    const double ids[] = {2053, 5, 1029, 0, 1023, 4294967295.0, 5};
    for (size_t i = 0; i < std::size(ids); ++i) FilterIds[i] = ids[i];
    FilterIdCount = static_cast<int16_t>(std::size(ids));
    BuildShortIdLists();
    EXPECT_EQ(SharedIds(), (std::vector<double>{0, 5, 5, 1023, 1029, 2053, 4294967295.0}));
    EXPECT_EQ(ShortIds(ExactShortIds, ExactShortIdCount), (std::vector<int16_t>{0, 5, 1023}));
    EXPECT_EQ(ShortIds(TruncatedShortIds, TruncatedShortIdCount), (std::vector<int16_t>{5, 1023}));
    // The place behind the last short ID holds 0, which is also a valid short ID, so only the
    // count marks the end.
    EXPECT_EQ(ExactShortIds[3], 0);
    // The plus sign marks an ID that was shortened; two spaces keep the other texts aligned with
    // it.
    EXPECT_EQ(ShortIdDisplayText(1029), "+ 5");
    EXPECT_EQ(ShortIdDisplayText(5), "  5");
}

// One quantity changed from the default sets at a time; the others stay.
TEST(ValidateLimits, ClampTable)
{
    struct Case {
        const char* what;
        size_t low; // the quantity's low index
        float alarmLow, alarmHigh, filterLow, filterHigh;
        float wantAlarmLow, wantAlarmHigh, wantFilterLow, wantFilterHigh;
    };
    // Filter limits are clamped to the quantity's range first, and an alarm limit outside its
    // filter then moves just inside: RSSI -150 gives filter -140 and alarm -139. The step is 1 for
    // RSSI and battery, 0.2 for power and none for the temperature low. An alarm low may equal its
    // filter low, but a forward power alarm high of 8 under a filter of 8 becomes 7.8. A low above
    // its high is not swapped.
    const Case cases[] = {
        {"rssi below", 0, -150, -40, -150, -30, -139, -40, -140, -30},
        {"rssi above", 0, -130, -20, -140, -20, -130, -31, -140, -30},
        {"rssi at the ends", 0, -140, -31, -140, -30, -140, -31, -140, -30},
        {"temperature filter low", 2, -70, 170, -80, 180, -70, 170, -70, 180},
        {"temperature alarm under filter", 2, -70, 170, -65, 180, -65, 170, -65, 180},
        {"battery alarm high", 4, 6.5f, 25, 5, 22, 6.5f, 21, 5, 22},
        {"battery all below", 4, -3, -1, -2, -1, 1, -1, 0, 0},
        {"forward power high equal", 6, 1.5f, 8, 0.1f, 8, 1.5f, 8.0f - 0.2f, 0.1f, 8},
        {"reverse power below", 8, -1, 2.5f, -1, 4.5f, 0.2f, 2.5f, 0, 4.5f},
        {"reverse power above", 8, 9, 9, 9, 9, 8, 8.0f - 0.2f, 8, 8},
        {"low above high left", 0, -40, -100, -140, -30, -40, -100, -140, -30},
    };
    const LimitSet alarms0{-130, -40, -70, 170, 6.5f, 20, 1.5f, 6, 0, 2.5f};
    // The temperature low is -70 and not the file default of -80, which would be clamped and so
    // change rows about other quantities.
    const LimitSet filters0{-140, -30, -70, 180, 5, 22, 0.1f, 8, 0, 4.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LimitSet alarms = alarms0;
        LimitSet filters = filters0;
        alarms[c.low] = c.alarmLow;
        alarms[c.low + 1] = c.alarmHigh;
        filters[c.low] = c.filterLow;
        filters[c.low + 1] = c.filterHigh;
        ValidateLimits(alarms, filters);
        LimitSet wantAlarms = alarms0;
        LimitSet wantFilters = filters0;
        wantAlarms[c.low] = c.wantAlarmLow;
        wantAlarms[c.low + 1] = c.wantAlarmHigh;
        wantFilters[c.low] = c.wantFilterLow;
        wantFilters[c.low + 1] = c.wantFilterHigh;
        // Whole records are compared, so a change that spills over into another quantity fails
        // too.
        EXPECT_EQ(alarms, wantAlarms);
        EXPECT_EQ(filters, wantFilters);
    }
}

// An ID list as a drop-down holds it.
class FakeIdList : public TextListView {
public:
    int ListCount() const override { return static_cast<int>(items.size()); }
    int ListIndex() const override { return index; }
    void SetListIndex(int i) override
    {
        if (i != index) ++selectionEvents;
        index = i;
    }
    std::string ItemText(int i) const override { return items.at(static_cast<size_t>(i)); }
    void AddItem(const std::string& text) override { items.push_back(text); }
    void RemoveItem(int i) override
    {
        items.erase(items.begin() + i);
        // A selection past the end falls back to the new last entry, or to -1 when the list is
        // empty. Removing an earlier entry otherwise keeps the index, which then names the next
        // item.
        if (index >= ListCount()) index = ListCount() - 1;
    }

    std::vector<std::string> items;
    int index = -1;
    int selectionEvents = 0;
};

TEST(FilterIdList, AddSkipsZeroAndRepeatsAndSelectsTheEntry)
{
    test::RecordingMessageService messages;
    FakeIdList list;
    list.items = {"5", "1029"};
    list.index = 0;
    // Zero is refused without touching the list or the selection.
    EXPECT_FALSE(AddFilterId(list, 0));
    EXPECT_EQ(list.index, 0);
    // A repeat still returns true: the result says that the ID is in the list and selected, not
    // that it was added.
    EXPECT_TRUE(AddFilterId(list, 1029));
    EXPECT_EQ(list.items, (std::vector<std::string>{"5", "1029"}));
    EXPECT_EQ(list.index, 1);
    EXPECT_TRUE(AddFilterId(list, 4294967295.0));
    EXPECT_EQ(list.items, (std::vector<std::string>{"5", "1029", "4294967295"}));
    EXPECT_EQ(list.index, 2);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(FilterIdList, The2049thIdIsRefusedWithAMessage)
{
    test::RecordingMessageService messages;
    FakeIdList list;
    for (int i = 1; i <= kFilterIdCapacity; ++i) list.items.push_back(std::to_string(i));
    // Any valid selection will do; it shows that a refusal leaves it alone.
    list.index = 7;
    EXPECT_FALSE(AddFilterId(list, 9999));
    EXPECT_EQ(list.ListCount(), kFilterIdCapacity);
    EXPECT_EQ(list.index, 7);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_NE(messages.messages[0].text.find("2048"), std::string::npos);
    // A listed ID is still selected.
    EXPECT_TRUE(AddFilterId(list, 2048));
    // The search for an existing entry has to come before the capacity check, or a full list would
    // refuse its own IDs.
    EXPECT_EQ(list.index, 2047);
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST(FilterIdList, DeleteKeepsAValidSelection)
{
    FakeIdList list;
    list.items = {"5", "7", "9"};
    list.index = 2;
    DeleteFilterId(list, 9); // the last, selected: the new last
    EXPECT_EQ(list.items, (std::vector<std::string>{"5", "7"}));
    EXPECT_EQ(list.index, 1);
    DeleteFilterId(list, 42); // not listed: nothing removed
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.index, 1);
    DeleteFilterId(list, 5); // before the selection: the index stays
    EXPECT_EQ(list.items, (std::vector<std::string>{"7"}));
    // One entry is left, so index 1 lies past the end and the list view brings it back to 0.
    EXPECT_EQ(list.index, 0);
    DeleteFilterId(list, 7); // the only one: no selection
    EXPECT_TRUE(list.items.empty());
    EXPECT_EQ(list.index, -1);
}

} // namespace
} // namespace zelt
