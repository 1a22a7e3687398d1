/*
 * Checks the table of modem parameters and its exchange with a configuration record in both
 * directions. Listed text goes into table slots, ParametersToConfig converts the slots into record
 * fields, and ConfigToParameters compares an edited record with the table, rewrites and flags the
 * slots that differ and returns their number. CopyChangedParameters then gathers the flagged slots
 * for SET commands. One list of mapping rows supplies both the expected conversions and a complete
 * unit listing. The global ModemSoftwareVersion decides whether two of the parameters take part,
 * so it is set before each test.
 */
#include "model/modemparameters.h"

#include "core/localeinfo.h"
#include "model/conversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace zelt {
namespace {

class ModemParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitModemParameters(table);
        // Above 34, so DATA_TYPE and INV_DATA are exchanged unless a test chooses a lower version.
        ModemSoftwareVersion = 35;
    }
    void TearDown() override
    {
        // The version and the separators are global and would otherwise carry over into later
        // tests.
        ModemSoftwareVersion = 0;
        SetLocaleSeparators(".", "-");
    }

    // Stores one line of a "GET *" listing as the read windows do.
    void List(const std::string& name, const std::string& text)
    {
        // The value starts at 0 and the result of the number reader is not checked, because a
        // listing also holds plain text such as comments.
        ModemParameter p{name, text, 0, false};
        ReadModemNumber(text, p.Value);
        // The last argument becomes the slot's flag: a value that came from the unit is not a
        // change. A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(SetModemParameter(table, p, false)) << name;
    }

    // A whole listing as a unit gives it: whole numbers, flags 0 or 1, plain IDs.
    void ListUnit();

    // Names come out in table order, which the expected lists in the tests rely on.
    std::vector<std::string> FlaggedNames() const
    {
        std::vector<std::string> names;
        for (const ModemParameter& slot : table) {
            if (slot.Flag) names.push_back(slot.Name);
        }
        return names;
    }

    // Has 92 slots: 91 named parameters and a spare one with an empty name at index 91.
    ModemParameterArray table;
};

// Turns any record field into text so that all mapping rows can be compared alike. Numbers pass
// through a double, which holds every 32-bit integer exactly, so large IDs lose nothing.
template <typename T>
std::string Show(T v)
{
    // The bool branch has to precede the number branch, or true would show as 1. With if constexpr
    // the number cast is not compiled for strings, where it would be invalid.
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else {
        return NumberText(static_cast<double>(v));
    }
}

TEST_F(ModemParametersTest, TableNamesAndLookup)
{
    // Spot checks at the borders between groups of names; a name added or dropped in the middle
    // would shift the later indexes.
    EXPECT_EQ(table[0].Name, "CARRIER_DET_THRESHOLD");
    EXPECT_EQ(table[24].Name, "LONG_ID");
    EXPECT_EQ(table[46].Name, "STOP_BITS");
    EXPECT_EQ(table[47].Name, "T1_TIMEOUT_NORM0");
    EXPECT_EQ(table[52].Name, "T1_TIMEOUT_EXT0");
    EXPECT_EQ(table[78].Name, "TX_INDEFINITE");
    EXPECT_EQ(table[79].Name, "TX_PWR_SETTING_1");
    EXPECT_EQ(table[87].Name, "TX_PROHIBITED");
    EXPECT_EQ(table[90].Name, "USE_AUTODEV");
    EXPECT_EQ(table[91].Name, "");
    std::set<std::string> names;
    for (const ModemParameter& slot : table) {
        names.insert(slot.Name);
        EXPECT_EQ(GetModemParameterText(table, slot.Name), "");
        EXPECT_EQ(slot.Value, 0);
        EXPECT_FALSE(slot.Flag);
    }
    // 91 distinct names plus the empty one, so no name occurs twice.
    EXPECT_EQ(names.size(), 92u);

    // Any letter case finds the slot; the copy carries the caller's spelling.
    ASSERT_TRUE(SetModemParameter(table, {"rx_freq1", "150.5", 150.5, false}, true));
    EXPECT_EQ(table[37].Name, "RX_FREQ1");
    EXPECT_EQ(table[37].Text, "150.5");
    EXPECT_TRUE(table[37].Flag);
    // The slot is flagged at this point, yet the copy comes back unflagged.
    const ModemParameter copy = GetModemParameter(table, "Rx_Freq1");
    EXPECT_EQ(copy, (ModemParameter{"Rx_Freq1", "150.5", 150.5, false}));

    // The empty name is the spare slot; an unknown name changes nothing.
    EXPECT_TRUE(SetModemParameter(table, {"", "spare", 1, false}, false));
    EXPECT_EQ(table[91].Text, "spare");
    const ModemParameterArray before = table;
    EXPECT_FALSE(SetModemParameter(table, {"NO_SUCH", "1", 1, false}, true));
    EXPECT_EQ(table, before);
    EXPECT_EQ(GetModemParameter(table, "NO_SUCH"), ModemParameter{});
    // The lookup ignores letter case but not a trailing blank.
    EXPECT_EQ(GetModemParameterText(table, "RX_FREQ1 "), "");
}

TEST_F(ModemParametersTest, SetValueAndText)
{
    SetLocaleSeparators(",", "-");
    ModemParameter p = GetModemParameter(table, "RX_FREQ2");
    // Changes the slot and the caller's copy together: the text is written with a point despite
    // the comma locale, and both flags are set.
    EXPECT_TRUE(SetParameterValue(table, 150.00625, p));
    EXPECT_EQ(GetModemParameter(table, "RX_FREQ2"), (ModemParameter{"RX_FREQ2", "150.00625", 150.00625, false}));
    EXPECT_TRUE(table[38].Flag);
    EXPECT_TRUE(p.Flag);

    // The same value: false, the caller's flag cleared, the slot's flag kept.
    EXPECT_FALSE(SetParameterValue(table, 150.00625, p));
    EXPECT_FALSE(p.Flag);
    EXPECT_TRUE(table[38].Flag);

    // A whole number is written without a decimal part.
    p = GetModemParameter(table, "DATA_BITS");
    EXPECT_TRUE(SetParameterValue(table, 85, p));
    EXPECT_EQ(table[8].Text, "85");

    // Text compares with letter case; text that is no number keeps the value.
    List("COMMENT", "ABC");
    // A marker value: setting text that is no number must leave it, while "12.5" further down
    // replaces it.
    table[2].Value = 4;
    p = GetModemParameter(table, "COMMENT");
    EXPECT_TRUE(SetParameterText(table, "abc", p));
    EXPECT_EQ(table[2].Text, "abc");
    EXPECT_EQ(table[2].Value, 4);
    EXPECT_FALSE(SetParameterText(table, "abc", p));
    EXPECT_TRUE(SetParameterText(table, "12.5", p));
    EXPECT_EQ(table[2].Value, 12.5);

    // A parameter of an unknown name still reports the change.
    ModemParameter stray{"NO_SUCH", "", 0, false};
    // The return value reports that the caller's parameter differed, not that a slot was found.
    EXPECT_TRUE(SetParameterValue(table, 1, stray));
}

TEST_F(ModemParametersTest, CopyChangedParametersStopsWhenTheListIsFull)
{
    // Stored with a false flag, so the table holds a value but no change, and the list below must
    // stay as it was.
    EXPECT_TRUE(SetModemParameter(table, {"USE_AUTODEV", "1", 1, false}, false));
    std::vector<ModemParameter> none(2, ModemParameter{"keep", "", 0, false});
    CopyChangedParameters(none, table);
    EXPECT_EQ(none[0].Name, "keep");

    // Set in descending order to show that the copies follow the table and not the order of
    // flagging.
    for (int slot : {88, 40, 9, 2}) table[slot].Flag = true;
    // The size of the list is the limit: four slots are flagged, three fit, and TX_QUIET_TIME is
    // left out. Copying does not clear the flags in the table.
    std::vector<ModemParameter> list(3);
    CopyChangedParameters(list, table);
    EXPECT_EQ(list[0].Name, "COMMENT");
    EXPECT_EQ(list[1].Name, "DATA_TYPE");
    EXPECT_EQ(list[2].Name, "RX_FREQ4");
    EXPECT_TRUE(list[2].Flag);
    EXPECT_TRUE(table[88].Flag);

    // When the list is longer than the number of changes, the entries behind the last copy are not
    // touched.
    std::vector<ModemParameter> longer(6, ModemParameter{"keep", "", 0, false});
    CopyChangedParameters(longer, table);
    EXPECT_EQ(longer[3].Name, "TX_QUIET_TIME");
    EXPECT_EQ(longer[4].Name, "keep");
}

// One row per named parameter: the listed text and value, the record field
// they give, and the text a comparison writes back (none: never written).
struct MappingRow {
    std::string name;
    std::string text;
    std::function<std::string(const FlashConfigRecord&)> field;
    std::string expected;
    std::optional<std::string> writtenBack;
};

std::vector<MappingRow> MappingRows()
{
    using R = const FlashConfigRecord&;
    // Some rows are not plain copies. A value of 0.4 is false for DYNAMIC_CD but true for
    // ONLINE_DIAGS, so the two convert to a flag differently. TX_INDEFINITE is inverted: 0
    // switches the PTT watchdog on. STOP_BITS feeds two fields, PARAM_VERS loses its trailing zero
    // by passing through a number, and 110.5 is stored as 110. Rows that show an empty string have
    // no record field to check.
    std::vector<MappingRow> rows = {
        {"CARRIER_DET_THRESHOLD", "105", [](R r) { return Show(r.RssiOnThreshold); }, "105", "105"},
        {"CARRIER_LOST_THRESHOLD", "110.5", [](R r) { return Show(r.RssiOffThreshold); }, "110", "110"},
        {"COMMENT", "Pump station 4", [](R r) { return r.Comment; }, "Pump station 4", "Pump station 4"},
        {"DATA_BITS", "8", [](R r) { return Show(r.DataBits); }, "8", "8"},
        {"DATA_TYPE", "2", [](R r) { return Show(r.DataNetworkType); }, "2", "2"},
        {"DATE_LAST_CONFIGURED", "03/01/2024", [](R r) { return r.DateLastConfigured; }, "03/01/2024", "03/01/2024"},
        {"DOX_HYSTERESIS", "20", [](R r) { return Show(r.DoxHysteresis); }, "20", "20"},
        {"DUMMY", "x y", [](R r) { return r.Dummy; }, "x y", "x y"},
        {"DYNAMIC_CD", "0.4", [](R r) { return Show(r.DynamicCdEnable); }, "false", "0"},
        {"DYNAMIC_CT", "-3", [](R r) { return Show(r.DynamicCarrierThreshold); }, "-3", "-3"},
        {"ESN", "12345678", [](R r) { return Show(r.Esn); }, "12345678", std::nullopt},
        {"EXTENDED_T1", "1", [](R r) { return Show(r.ExtendedT1Enable); }, "true", "1"},
        {"EXTENDED_T2", "-1", [](R r) { return Show(r.ExtendedT2Enable); }, "true", "1"},
        {"INV_DATA", "1", [](R r) { return Show(r.InvertData); }, "true", "1"},
        {"LONG_ID", "3000000000", [](R r) { return Show(r.LongId); }, "3000000000", "3000000000"},
        {"LOOSE_RS232", " 1 ", [](R r) { return Show(r.LooseRs232); }, "1", "1"},
        {"MAX_TX_TEMP", "70", [](R) { return std::string(); }, "", std::nullopt},
        {"MAX_TX_TEMP_HYSTERESIS", "5", [](R) { return std::string(); }, "", std::nullopt},
        {"ONLINE_DIAGS", "0.4", [](R r) { return Show(r.OnlineDiagsEnable); }, "true", "1"},
        {"PARAM_VERS", "3.20", [](R r) { return r.ParamVersion; }, "3.2", std::nullopt},
        {"PARITY", "2", [](R r) { return Show(r.Parity); }, "2", "2"},
        {"RADIO_RANGE", "5", [](R r) { return Show(r.RadioRange); }, "5", std::nullopt},
        {"RADIO_RATE", "3", [](R r) { return Show(r.RadioRate); }, "3", "3"},
        {"RADIO_TYPE", "1", [](R r) { return Show(r.RadioType); }, "1", std::nullopt},
        {"RAW_DIAGS_ONLY", "0", [](R r) { return Show(r.RawDiagsOnly); }, "false", "0"},
        {"RF_CHANNEL", "8", [](R r) { return Show(r.RfChannel); }, "8", "8"},
        {"RF_CHECKSUM_OK", "True", [](R r) { return Show(r.RfChecksumOk); }, "true", std::nullopt},
        {"SQ_WAVE_FREQ", "1200", [](R) { return std::string(); }, "", std::nullopt},
        {"STOP_BITS", "2", [](R r) { return Show(r.StopBits) + Show(r.TwoStopBits); }, "2true", "2"},
        {"TT_FREQ", "1000", [](R) { return std::string(); }, "", std::nullopt},
        {"TX_ACTIVATION", "1", [](R r) { return Show(r.DoxMode); }, "1", "1"},
        {"TX_DURATION", "30", [](R r) { return Show(r.PttWatchdogTime); }, "30", "30"},
        {"TX_INDEFINITE", "0", [](R r) { return Show(r.PttWatchdogEnable); }, "true", "0"},
        {"TX_PROHIBITED", "0", [](R r) { return Show(r.TxProhibited); }, "false", "0"},
        {"TX_QUIET_TIME", "100000", [](R r) { return Show(r.TxQuietTime); }, "100000", "100000"},
        {"TX_WARP_OFFSET", "-12", [](R r) { return Show(r.TxWarpOffset); }, "-12", "-12"},
        {"USE_AUTODEV", "1", [](R r) { return Show(r.UseAutoDeviation); }, "true", "1"},
    };
    // Adds one row per rate, each with its own value: T1_TIMEOUT_NORM3 gets 103. Distinct values
    // and separate bases reveal a swapped slot or a swapped list.
    const auto list = [&rows](const std::string& prefix, auto member, int base) {
        for (int i = 0; i < kUsedRateCount; ++i) {
            const std::string value = DecimalText(base + i);
            // The member pointer and index are captured by value, because the row is used after
            // this loop has ended.
            rows.push_back({prefix + DecimalText(i), value, [member, i](R r) { return Show((r.*member)[i]); },
                            value, value});
        }
    };
    list("CUSTOM_DEV", &FlashConfigRecord::CustomDeviation, 3000);
    list("DEFAULT_DEV", &FlashConfigRecord::DefaultDeviation, 2500);
    list("T1_TIMEOUT_NORM", &FlashConfigRecord::T1Time, 100);
    list("T1_TIMEOUT_EXT", &FlashConfigRecord::ExtendedT1Time, 200);
    list("T2_TIMEOUT_NORM", &FlashConfigRecord::T2Time, 300);
    list("T2_TIMEOUT_EXT", &FlashConfigRecord::ExtendedT2Time, 400);
    for (int k = 0; k < kChannelCount; ++k) {
        // Channel numbers in the names start at 1, while the record's channels start at 0. The
        // texts below are built by joining digits, which works because the number has a single
        // digit.
        const std::string n = DecimalText(k + 1);
        // Channel 3 is listed as 406.012530 MHz, stored as 406012530 Hz and written back as
        // 406.01253, without the trailing zero.
        rows.push_back({"RX_FREQ" + n, "406.0125" + n + "0", [k](R r) { return Show(r.Channel[k].RxFrequency); },
                        "4060125" + n + "0", "406.0125" + n});
        rows.push_back({"TX_FREQ" + n, "45" + n + ".5", [k](R r) { return Show(r.Channel[k].TxFrequency); },
                        "45" + n + "500000", "45" + n + ".5"});
        rows.push_back({"TX_PWR_SETTING_" + n, "20" + n, [k](R r) { return Show(r.Channel[k].PowerAdjust); },
                        "20" + n, "20" + n});
    }
    return rows;
}

// Uses the written-back text where there is one, since that is the form a comparison produces. A
// record filled from this listing then compares as unchanged. It is defined down here because it
// needs MappingRow, declared after the class.
void ModemParametersTest::ListUnit()
{
    for (const MappingRow& row : MappingRows()) List(row.name, row.writtenBack.value_or(row.text));
}

TEST_F(ModemParametersTest, MappingBothWays)
{
    SetLocaleSeparators(",", "-"); // modem text keeps its "." whatever the locale
    const std::vector<MappingRow> rows = MappingRows();
    std::set<std::string> covered;
    for (const MappingRow& row : rows) {
        covered.insert(row.name);
        List(row.name, row.text);
    }
    // Each named parameter needs a row, so a new name in the table calls for one here as well.
    EXPECT_EQ(covered.size(), 91u);

    ConfigRecord record;
    // The sixth entry of each rate list has no parameter and is cleared by the conversion.
    // TxDutyCycle and the Eeprom part have none either, but must keep their values.
    record.Flash.T1Time[5] = 9;
    record.Flash.CustomDeviation[5] = 9;
    record.Flash.TxDutyCycle = 77;
    record.Eeprom.RadioType = 1;
    ParametersToConfig(record, table);
    for (const MappingRow& row : rows) EXPECT_EQ(row.field(record.Flash), row.expected) << row.name;
    EXPECT_EQ(record.Flash.T1Time[5], 0);
    EXPECT_EQ(record.Flash.CustomDeviation[5], 0);
    EXPECT_EQ(record.Flash.TxDutyCycle, 77);
    EXPECT_EQ(record.Eeprom.RadioType, 1);

    // Compared with a table that differs everywhere, each mapped field is
    // written back, flagged, and counted once.
    for (ModemParameter& slot : table) {
        // Neither the text nor the number matches any row, so every parameter that is compared at
        // all has to be rewritten.
        slot.Text = "<old>";
        slot.Value = -7777;
    }
    int written = 0;
    for (const MappingRow& row : rows) written += row.writtenBack ? 1 : 0;
    EXPECT_EQ(ConfigToParameters(table, record), written);
    for (const MappingRow& row : rows) {
        const ModemParameter& slot = *std::find_if(table.begin(), table.end(),
                                                   [&](const ModemParameter& s) { return s.Name == row.name; });
        // Parameters that are read but never written back keep the marker text and stay unflagged.
        EXPECT_EQ(slot.Text, row.writtenBack.value_or("<old>")) << row.name;
        EXPECT_EQ(slot.Flag, row.writtenBack.has_value()) << row.name;
    }
}

TEST_F(ModemParametersTest, ConversionsThatDoNotFitLeaveTheField)
{
    // Each text fails for its field: 40000 and 70000 exceed 16 bits, 4294967296 is one more than
    // an unsigned 32-bit ID can hold, 1e300 exceeds a float, and the words are not numbers or
    // flags.
    List("CARRIER_DET_THRESHOLD", "40000");
    List("DYNAMIC_CD", "70000");
    List("LONG_ID", "4294967296");
    List("LOOSE_RS232", "x");
    List("RX_FREQ1", "2200");   // 2.2e9 Hz does not fit 32 bits
    List("TX_FREQ1", "MHz");
    List("RF_CHECKSUM_OK", "maybe");
    List("ESN", "1e300");
    ConfigRecord record;
    record.Flash.RssiOnThreshold = 5;
    record.Flash.DynamicCdEnable = true;
    record.Flash.LongId = 123;
    record.Flash.LooseRs232 = 1;
    // The members are transmit frequency, receive frequency and power, so the receive value
    // 406000000 is the second one.
    record.Flash.Channel[0] = {450000000, 406000000, 3};
    record.Flash.RfChecksumOk = true;
    record.Flash.Esn = 2;
    ParametersToConfig(record, table);
    EXPECT_EQ(record.Flash.RssiOnThreshold, 5);
    EXPECT_EQ(record.Flash.DynamicCdEnable, true);
    EXPECT_EQ(record.Flash.LongId, 123u);
    EXPECT_EQ(record.Flash.LooseRs232, 1);
    EXPECT_EQ(record.Flash.Channel[0].RxFrequency, 406000000);
    EXPECT_EQ(record.Flash.Channel[0].TxFrequency, 450000000);
    EXPECT_EQ(record.Flash.RfChecksumOk, true);
    EXPECT_EQ(record.Flash.Esn, 2.0f);
}

TEST_F(ModemParametersTest, DataTypeParametersOnlyAboveVersion34)
{
    struct Case { double version; bool exchanged; };
    // The limit is strict: 34 itself does not exchange the two parameters, 34.5 does.
    for (const Case c : {Case{0, false}, Case{34, false}, Case{34.5, true}, Case{35, true}}) {
        ModemSoftwareVersion = c.version;
        // A new table for each version, so flags and texts from the previous round cannot affect
        // the count.
        InitModemParameters(table);
        ListUnit(); // DATA_TYPE 2, INV_DATA 1
        ConfigRecord record;
        // Differs from the listed 2 and from the 0 set later, so the result shows whether the
        // field was read.
        record.Flash.DataNetworkType = 1;
        ParametersToConfig(record, table);
        EXPECT_EQ(record.Flash.DataNetworkType, c.exchanged ? 2 : 1) << c.version;
        EXPECT_EQ(record.Flash.InvertData, c.exchanged) << c.version;

        // Both fields now differ from the listing, so a version that compares them counts two
        // changes and one that does not counts none.
        record.Flash.DataNetworkType = 0;
        record.Flash.InvertData = false;
        EXPECT_EQ(ConfigToParameters(table, record), c.exchanged ? 2 : 0) << c.version;
        const std::vector<std::string> expected =
            c.exchanged ? std::vector<std::string>{"DATA_TYPE", "INV_DATA"} : std::vector<std::string>{};
        EXPECT_EQ(FlaggedNames(), expected) << c.version;
        EXPECT_EQ(GetModemParameterText(table, "INV_DATA"), c.exchanged ? "0" : "1") << c.version;
    }
}

TEST_F(ModemParametersTest, RoundTripAndEditedRecord)
{
    ListUnit();
    ConfigRecord record;
    ParametersToConfig(record, table);
    // Filling a record from the table and comparing it straight away must find no difference;
    // otherwise unchanged settings would be sent to the unit.
    EXPECT_EQ(ConfigToParameters(table, record), 0);
    EXPECT_TRUE(FlaggedNames().empty());

    // A stale flag from an earlier comparison does not reach the SET list.
    table[16].Flag = true; // DOX_HYSTERESIS
    table[45].Flag = true; // SQ_WAVE_FREQ, never compared

    record.Flash.Comment = "Moved to tank 2";
    record.Flash.DynamicCdEnable = true;
    record.Flash.OnlineDiagsEnable = false;
    record.Flash.Channel[2].TxFrequency = 406100000;
    // Appears as TX_INDEFINITE 1, because that parameter is the inverse of the watchdog flag.
    record.Flash.PttWatchdogEnable = false;
    record.Flash.Channel[0].PowerAdjust = 150;
    record.Flash.Channel[1].PowerAdjust = 160;
    record.Flash.CustomDeviation[5] = 1234; // no parameter
    const int16_t changes = ConfigToParameters(table, record);
    // Seven parameters changed: the two stale flags and the sixth deviation entry add nothing.
    // This is an ASSERT because the count sizes the list on the next line.
    ASSERT_EQ(changes, 7);
    std::vector<ModemParameter> setList(changes);
    CopyChangedParameters(setList, table);
    std::vector<std::string> lines;
    for (const ModemParameter& p : setList) lines.push_back("SET " + p.Name + " " + p.Text);
    // The commands follow the table order, not the order of the edits above.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "SET COMMENT Moved to tank 2",
                         "SET DYNAMIC_CD 1",
                         "SET ONLINE_DIAGS 0",
                         "SET TX_FREQ3 406.1",
                         "SET TX_INDEFINITE 1",
                         "SET TX_PWR_SETTING_1 150",
                         "SET TX_PWR_SETTING_2 160",
                     }));
}

// IDs use the full unsigned 32-bit range. 4294967295 and 2147483648 do not fit a signed 32-bit
// integer and would come back negative if they passed through one.
TEST_F(ModemParametersTest, UnitIdsAboveTwoToThe31AreKept)
{
    ListUnit();
    ConfigRecord record;
    List("LONG_ID", "123");
    ParametersToConfig(record, table);
    EXPECT_EQ(record.Flash.LongId, 123u);

    // The next unit's ID replaces the previous one and is written back unchanged.
    List("LONG_ID", "4294967295");
    ParametersToConfig(record, table);
    EXPECT_EQ(record.Flash.LongId, 4294967295u);
    EXPECT_EQ(ConfigToParameters(table, record), 0);
    record.Flash.LongId = 2147483648u;
    EXPECT_EQ(ConfigToParameters(table, record), 1);
    EXPECT_EQ(GetModemParameterText(table, "LONG_ID"), "2147483648");
}

TEST_F(ModemParametersTest, FreshTableAndFrequencies)
{
    // The trailing zeros are deliberate: the comparison below does not report RX_FREQ1, so
    // 150.500000 and 150500000 Hz count as equal.
    List("RX_FREQ1", "150.500000");
    List("STOP_BITS", "1");
    ConfigRecord record;
    record.Flash.TwoStopBits = true;
    ParametersToConfig(record, table);
    EXPECT_EQ(record.Flash.Channel[0].RxFrequency, 150500000);
    EXPECT_FALSE(record.Flash.TwoStopBits);
    EXPECT_TRUE(record.Flash.PttWatchdogEnable); // TX_INDEFINITE not listed reads as 0

    // Nothing else listed: only the two parameters compared as text differ
    // ("0" against the empty text of a fresh slot).
    EXPECT_EQ(ConfigToParameters(table, record), 2);
    EXPECT_EQ(FlaggedNames(), (std::vector<std::string>{"LONG_ID", "LOOSE_RS232"}));

    record.Flash.Channel[0].RxFrequency = 150012500;
    // The previous comparison wrote "0" into LONG_ID and LOOSE_RS232, so these now match and lose
    // their flags. Only the edited frequency remains as a change.
    EXPECT_EQ(ConfigToParameters(table, record), 1);
    EXPECT_EQ(FlaggedNames(), (std::vector<std::string>{"RX_FREQ1"}));
    EXPECT_EQ(GetModemParameterText(table, "RX_FREQ1"), "150.0125");
}

} // namespace
} // namespace zelt
