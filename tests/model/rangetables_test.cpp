/*
 * Tests the frequency range tables of a two-board transceiver record, the choice boxes filled from
 * them, and the megahertz text. The fixture clears the global enable flags and runs both board
 * initialisers, which fill the record's table and switch on the boards and ranges that the boxes
 * then offer. A fake list stands in for the choice box, so the fill functions can be checked
 * without a window. Enable flags and locale separators are global state, so they are put back
 * around each test.
 */
#include "model/rangetables.h"

#include "core/localeinfo.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zelt {
namespace {

// A choice box: items with text and data, and a selection.
class FakeCombo : public ChoiceListView {
public:
    int ListCount() const override { return static_cast<int>(items.size()); }
    int ListIndex() const override { return index; }
    // An index outside the list fails the test and leaves the selection as it was. The fill
    // functions therefore must not try to select anything in an empty list.
    void SetListIndex(int i) override
    {
        ASSERT_TRUE(i >= 0 && i < ListCount());
        index = i;
    }
    // A bad index, -1 included, throws from at() instead of reading past the items.
    int ItemData(int i) const override { return items.at(static_cast<size_t>(i)).second; }
    // Clearing also drops the selection, so a refill has to note the selected item's value before
    // it calls this.
    void Clear() override
    {
        items.clear();
        index = -1;
    }
    // The position may run from 0 to the current count, where the count itself appends. The
    // selection index is not shifted when an item goes in before it.
    void InsertItem(int i, const std::string& text, int data) override
    {
        items.insert(items.begin() + i, {text, data});
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& item : items) texts.push_back(item.first);
        return texts;
    }
    std::string Selected() const { return index < 0 ? "<none>" : items[static_cast<size_t>(index)].first; }

    std::vector<std::pair<std::string, int>> items;
    int index = -1;
};

class RangeTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing comes first because the two initialisers switch on their own boards and ranges.
        // It also removes flags that an earlier test set, such as engineering mode.
        BoardEnabled.fill(false);
        RangeEnabled.fill(false);
        InitInfo7204(record);
        InitInfo7214(record);
    }
    void TearDown() override { SetLocaleSeparators(".", "-"); }

    // Works on its own copy, so one filled box can serve several cases. If the text is not in the
    // list, the selection stays unchanged.
    static FakeCombo Selecting(FakeCombo combo, const std::string& text)
    {
        for (size_t i = 0; i < combo.items.size(); ++i) {
            if (combo.items[i].first == text) combo.index = static_cast<int>(i);
        }
        return combo;
    }

    TransceiverRecord record;
};

TEST_F(RangeTablesTest, DefaultPointsAndTheIndexRule)
{
    struct Case { int board, range, point; int32_t rx, tx; };
    const Case cases[] = {
        {0, 0, 0, 406000000, 406000000}, {0, 1, 1, 390000000, 391000000}, {0, 1, 2, 400000000, 403000000},
        {0, 5, 0, 450000000, 450000000}, {0, 5, 2, 470000000, 470000000}, {0, 9, 1, 504000000, 504000000},
        {1, 0, 0, 132000000, 132000000}, {1, 7, 1, 150000000, 150000000}, {1, 9, 0, 236450000, 215000000},
        {1, 9, 1, 219000000, 251450000}, {1, 9, 2, 266450000, 245000000},
    };
    for (const Case& c : cases) {
        // The board varies fastest, then the range, then the point. Board 1, range 9, point 2
        // lands on 1 + 2 * (9 + 20) = 59, the highest index; board 0 owns the even entries and
        // board 1 the odd ones.
        const RangePoint& entry = record.RangeTable[static_cast<size_t>(c.board + 2 * (c.range + 10 * c.point))];
        EXPECT_EQ(entry, (RangePoint{c.rx, c.tx})) << c.board << "/" << c.range << "/" << c.point;
        // Comparing addresses proves that the lookup points into the table itself and not at a
        // copy.
        EXPECT_EQ(RangeTableEntry(record.RangeTable, c.board, c.range, c.point), &entry);
    }
    // Any entry that neither initialiser filled would show up here as zero.
    for (const RangePoint& entry : record.RangeTable) EXPECT_NE(entry.RxHz, 0);

    // Each argument needs its own bounds check, because a wrong one can still give an index inside
    // the table: range 10 on board 0 works out to 20, which is range 0 of point 1.
    EXPECT_EQ(RangeTableEntry(record.RangeTable, 2, 0, 0), nullptr);
    EXPECT_EQ(RangeTableEntry(record.RangeTable, 0, 10, 0), nullptr);
    EXPECT_EQ(RangeTableEntry(record.RangeTable, -1, 5, 0), nullptr);
    EXPECT_EQ(RangeTableEntry(record.RangeTable, 0, 5, 3), nullptr);

    // Each board's fill leaves the other board's entries alone.
    TransceiverRecord only;
    // A marker value in every entry shows which ones the single initialiser touched.
    only.RangeTable.fill({7, 7});
    InitInfo7214(only);
    EXPECT_EQ(only.RangeTable[0], (RangePoint{7, 7}));
    EXPECT_EQ(only.RangeTable[1], (RangePoint{132000000, 132000000}));
}

TEST_F(RangeTablesTest, ChoiceBoxesOfferTheEnabledBoardsAndRanges)
{
    FakeCombo band;
    FillRadioBandCombo(band);
    EXPECT_EQ(band.Texts(), (std::vector<std::string>{"UHF", "VHF"}));
    EXPECT_EQ(band.items[1].second, 1);
    EXPECT_EQ(band.Selected(), "<none>");

    FakeCombo range;
    FillRadioRangeCombo(range, 0);
    EXPECT_EQ(range.Texts(), (std::vector<std::string>{"2", "3", "5"}));
    FillRadioRangeCombo(range, 1);
    EXPECT_EQ(range.Texts(), (std::vector<std::string>{"6", "7"}));
    // The item data is the range number, not the position: range 6 sits at position 0.
    EXPECT_EQ(range.items[0].second, 6);
    // An unknown board must still empty the box, which holds the ranges of board 1 at this point.
    FillRadioRangeCombo(range, 2);
    EXPECT_TRUE(range.items.empty());

    BoardEnabled[0] = false;
    FillRadioBandCombo(band);
    EXPECT_EQ(band.Texts(), (std::vector<std::string>{"VHF"}));

    // Engineering mode: everything offered.
    BoardEnabled.fill(true);
    RangeEnabled.fill(true);
    FillRadioRangeCombo(range, 1);
    EXPECT_EQ(range.Texts(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(RangeTablesTest, RefillKeepsTheNearestSelection)
{
    FakeCombo uhf, vhf;
    FillRadioRangeCombo(uhf, 0);
    FillRadioRangeCombo(vhf, 1);
    struct Case { FakeCombo before; int board; std::string selected; };
    // The old selection is matched by its number, not its position. "3" is the second UHF item,
    // yet the refill picks "6", the first VHF item, and not "7".
    const Case cases[] = {
        {Selecting(vhf, "6"), 0, "5"}, // nothing at or above 6: the last item
        {Selecting(vhf, "7"), 0, "5"},
        {Selecting(uhf, "3"), 1, "6"}, // the first item at or above 3
        {Selecting(uhf, "5"), 0, "5"},
        {Selecting(uhf, "2"), 0, "2"},
        {uhf, 1, "<none>"},            // no selection stays none
        {Selecting(uhf, "3"), 5, "<none>"}, // an empty list: selecting fails quietly
    };
    for (const Case& c : cases) {
        FakeCombo combo = c.before;
        FillRadioRangeCombo(combo, c.board);
        EXPECT_EQ(combo.Selected(), c.selected) << c.before.Selected() << " -> board " << c.board;
    }

    FakeCombo band;
    FillRadioBandCombo(band);
    // VHF carries the value 1. Once its board is disabled nothing at or above 1 is left, so the
    // last item, UHF, is taken.
    band.index = 1;
    BoardEnabled[1] = false;
    FillRadioBandCombo(band);
    EXPECT_EQ(band.Selected(), "UHF");
}

TEST_F(RangeTablesTest, MegahertzText)
{
    // Six decimals show every single hertz. The value 2147483647 below would come out wrong
    // through a float, which cannot hold it exactly.
    EXPECT_EQ(FormatMhz(236450000), "236.450000");
    EXPECT_EQ(FormatMhz(406000000), "406.000000");
    EXPECT_EQ(FormatMhz(0), "0.000000");
    EXPECT_EQ(FormatMhz(1), "0.000001");
    EXPECT_EQ(FormatMhz(2147483647), "2147.483647");
    EXPECT_EQ(FormatMhz(-150012500), "-150.012500");
    EXPECT_EQ(FormatMhzUnit(132000000), "132.000000 MHz");
    EXPECT_EQ(FormatMhzUnit(406100000), "406.100000 MHz");
    SetLocaleSeparators(",", "-");
    EXPECT_EQ(FormatMhzUnit(406100000), "406,100000 MHz");
}

// The modem reads "." whatever the PC's separator and negative sign.
TEST_F(RangeTablesTest, ModemMegahertzTextIgnoresTheLocale)
{
    // Both separators are unusual, so either one would be visible in the text if the locale were
    // consulted.
    SetLocaleSeparators(",", "~");
    struct Case {
        int32_t hz;
        const char* text;
    };
    // The lowest 32-bit value is written as a subtraction because its digits alone do not fit an
    // int. Its magnitude does not fit either, so the formatter cannot simply negate it in 32 bits.
    for (const Case c : {Case{406100000, "406.100000"}, Case{156012500, "156.012500"}, Case{0, "0.000000"},
                         Case{1, "0.000001"}, Case{2147483647, "2147.483647"}, Case{-150012500, "-150.012500"},
                         Case{-2147483647 - 1, "-2147.483648"}})
        EXPECT_EQ(ModemMhz(c.hz), c.text) << c.hz;
}

} // namespace
} // namespace zelt
