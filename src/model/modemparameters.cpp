/*
 * Moves settings between a table of named modem parameters and the flash part of a configuration
 * record. VisitMappedFields holds the single list of name and field pairs, and the visitor passed
 * to it sets the direction: ToRecord fills the record, ToTable writes differing values back and
 * flags their slots. Both find slots by name, so InitModemParameters has to name the slots first.
 * After ConfigToParameters, the flags tell CopyChangedParameters which entries to hand on.
 */
#include "model/modemparameters.h"

#include "model/conversions.h"

#include <algorithm>

namespace zelt {

ModemParameterArray ModemParameterTable;
// Consulted on every pass of VisitMappedFields, in both directions. While it is 0, DATA_TYPE and
// INV_DATA are left out of the exchange.
double ModemSoftwareVersion = 0;

namespace {

// The position in this list is the slot's position in the table, and a slot beyond its end gets no
// name. Rate entries are numbered from 0 and channel entries from 1, which the loops and Numbered
// calls below have to match.
constexpr std::array<std::string_view, kModemParameterCount - 1> kParameterNames = {
    "CARRIER_DET_THRESHOLD", "CARRIER_LOST_THRESHOLD", "COMMENT",
    "CUSTOM_DEV0", "CUSTOM_DEV1", "CUSTOM_DEV2", "CUSTOM_DEV3", "CUSTOM_DEV4",
    "DATA_BITS", "DATA_TYPE", "DATE_LAST_CONFIGURED",
    "DEFAULT_DEV0", "DEFAULT_DEV1", "DEFAULT_DEV2", "DEFAULT_DEV3", "DEFAULT_DEV4",
    "DOX_HYSTERESIS", "DUMMY", "DYNAMIC_CD", "DYNAMIC_CT", "ESN", "EXTENDED_T1", "EXTENDED_T2",
    "INV_DATA", "LONG_ID", "LOOSE_RS232", "MAX_TX_TEMP", "MAX_TX_TEMP_HYSTERESIS", "ONLINE_DIAGS",
    "PARAM_VERS", "PARITY",
    "RADIO_RANGE", "RADIO_RATE", "RADIO_TYPE", "RAW_DIAGS_ONLY", "RF_CHANNEL", "RF_CHECKSUM_OK",
    "RX_FREQ1", "RX_FREQ2", "RX_FREQ3", "RX_FREQ4", "RX_FREQ5", "RX_FREQ6", "RX_FREQ7", "RX_FREQ8",
    "SQ_WAVE_FREQ", "STOP_BITS",
    "T1_TIMEOUT_NORM0", "T1_TIMEOUT_NORM1", "T1_TIMEOUT_NORM2", "T1_TIMEOUT_NORM3", "T1_TIMEOUT_NORM4",
    "T1_TIMEOUT_EXT0", "T1_TIMEOUT_EXT1", "T1_TIMEOUT_EXT2", "T1_TIMEOUT_EXT3", "T1_TIMEOUT_EXT4",
    "T2_TIMEOUT_NORM0", "T2_TIMEOUT_NORM1", "T2_TIMEOUT_NORM2", "T2_TIMEOUT_NORM3", "T2_TIMEOUT_NORM4",
    "T2_TIMEOUT_EXT0", "T2_TIMEOUT_EXT1", "T2_TIMEOUT_EXT2", "T2_TIMEOUT_EXT3", "T2_TIMEOUT_EXT4",
    "TT_FREQ", "TX_ACTIVATION", "TX_DURATION",
    "TX_FREQ1", "TX_FREQ2", "TX_FREQ3", "TX_FREQ4", "TX_FREQ5", "TX_FREQ6", "TX_FREQ7", "TX_FREQ8",
    "TX_INDEFINITE",
    "TX_PWR_SETTING_1", "TX_PWR_SETTING_2", "TX_PWR_SETTING_3", "TX_PWR_SETTING_4",
    "TX_PWR_SETTING_5", "TX_PWR_SETTING_6", "TX_PWR_SETTING_7", "TX_PWR_SETTING_8",
    "TX_PROHIBITED", "TX_QUIET_TIME", "TX_WARP_OFFSET", "USE_AUTODEV",
};

// Table is a template parameter so that a const table yields a const iterator and a writable one
// an iterator that can be assigned through. The first slot whose name matches, ignoring case,
// wins.
template <typename Table>
auto FindSlot(Table& table, std::string_view name)
{
    return std::find_if(table.begin(), table.end(), [name](const ModemParameter& slot) {
        return SameTextIgnoringCase(slot.Name, name);
    });
}

std::string Numbered(std::string_view prefix, int number)
{
    return std::string(prefix) + DecimalText(number);
}

// The fields that are exchanged both ways, in the order in which a comparison
// works through them. The visitor decides the direction; the record is const
// when comparing.
template <typename Flash, typename Visitor>
void VisitMappedFields(Flash& r, Visitor& v)
{
    // Each visitor must offer every method called here, under the same name. A field added to this
    // list is thereby both read from the modem's table and compared against it; fields that must
    // not be written back belong in ParametersToConfig instead.
    v.Whole("CARRIER_DET_THRESHOLD", r.RssiOnThreshold);
    v.Whole("CARRIER_LOST_THRESHOLD", r.RssiOffThreshold);
    v.Text("COMMENT", r.Comment);
    v.WholeList("CUSTOM_DEV", r.CustomDeviation);
    v.Whole("DATA_BITS", r.DataBits);
    // The version must be set before either conversion runs. If it is too low, these two record
    // fields keep their values and cannot be counted as changes.
    if (ModemHasDataTypeParameters(ModemSoftwareVersion)) {
        v.Whole("DATA_TYPE", r.DataNetworkType);
        v.PlainFlag("INV_DATA", r.InvertData);
    }
    v.Text("DATE_LAST_CONFIGURED", r.DateLastConfigured);
    v.WholeList("DEFAULT_DEV", r.DefaultDeviation);
    v.Whole("DOX_HYSTERESIS", r.DoxHysteresis);
    v.Text("DUMMY", r.Dummy);
    v.WholeFlag("DYNAMIC_CD", r.DynamicCdEnable);
    v.Whole("DYNAMIC_CT", r.DynamicCarrierThreshold);
    v.WholeFlag("EXTENDED_T1", r.ExtendedT1Enable);
    v.WholeFlag("EXTENDED_T2", r.ExtendedT2Enable);
    v.Decimal("LONG_ID", r.LongId);
    v.Decimal("LOOSE_RS232", r.LooseRs232);
    v.PlainFlag("ONLINE_DIAGS", r.OnlineDiagsEnable);
    v.Whole("PARITY", r.Parity);
    v.Whole("RADIO_RATE", r.RadioRate);
    v.WholeFlag("RAW_DIAGS_ONLY", r.RawDiagsOnly);
    v.Whole("RF_CHANNEL", r.RfChannel);
    for (int k = 0; k < kChannelCount; ++k) v.Frequency(Numbered("RX_FREQ", k + 1), r.Channel[k].RxFrequency);
    for (int k = 0; k < kChannelCount; ++k) v.Frequency(Numbered("TX_FREQ", k + 1), r.Channel[k].TxFrequency);
    v.Whole("STOP_BITS", r.StopBits);
    v.WholeList("T1_TIMEOUT_NORM", r.T1Time);
    v.WholeList("T1_TIMEOUT_EXT", r.ExtendedT1Time);
    v.WholeList("T2_TIMEOUT_NORM", r.T2Time);
    v.WholeList("T2_TIMEOUT_EXT", r.ExtendedT2Time);
    v.Whole("TX_ACTIVATION", r.DoxMode);
    v.Whole("TX_DURATION", r.PttWatchdogTime);
    // The two sides have opposite senses: a value of 1 in the table means the watchdog is off.
    v.InverseFlag("TX_INDEFINITE", r.PttWatchdogEnable);
    for (int k = 0; k < kChannelCount; ++k) v.Whole(Numbered("TX_PWR_SETTING_", k + 1), r.Channel[k].PowerAdjust);
    v.PlainFlag("TX_PROHIBITED", r.TxProhibited);
    v.Whole("TX_QUIET_TIME", r.TxQuietTime);
    v.Whole("TX_WARP_OFFSET", r.TxWarpOffset);
    v.PlainFlag("USE_AUTODEV", r.UseAutoDeviation);
}

// Table -> record. A value that does not convert or fit leaves its field alone.
struct ToRecord {
    // Held by reference, so the table must outlive the visitor.
    const ModemParameterArray& table;

    ModemParameter Get(std::string_view name) const { return GetModemParameter(table, name); }

    template <typename T>
    void Whole(std::string_view name, T& field) const { StoreWhole(Get(name).Value, field); }

    template <typename T>
    void WholeList(std::string_view prefix, std::array<T, kRateCount>& list) const
    {
        for (int i = 0; i < kUsedRateCount; ++i) Whole(Numbered(prefix, i), list[i]);
        // The last element has no part in the exchange, in either direction. Zeroing it keeps a
        // value from an earlier configuration from lingering.
        list[kRateCount - 1] = 0;
    }

    void Text(std::string_view name, std::string& field) const { field = Get(name).Text; }
    // Here any value other than zero counts as true, even 0.4. WholeFlag rounds first, so 0.4
    // gives false there, and a value too large for 16 bits leaves the field alone.
    void PlainFlag(std::string_view name, bool& field) const { field = Get(name).Value != 0; }
    void InverseFlag(std::string_view name, bool& field) const { field = Get(name).Value == 0; }

    void WholeFlag(std::string_view name, bool& field) const
    {
        int16_t whole = 0;
        if (StoreWhole(Get(name).Value, whole)) field = whole != 0;
    }

    // The text as the modem listed it, taken to the nearest whole number.
    template <typename T>
    void Decimal(std::string_view name, T& field) const
    {
        double number = 0;
        if (ReadModemNumber(Get(name).Text, number)) StoreWhole(number, field);
    }

    // Megahertz text into whole hertz.
    void Frequency(std::string_view name, int32_t& field) const
    {
        // Text "451.5" becomes 451500000 Hz. Storing the nearest whole number absorbs the small
        // binary error the multiplication can leave.
        double mhz = 0;
        if (ReadModemNumber(Get(name).Text, mhz)) StoreWhole(mhz * 1e6, field);
    }
};

// Record -> table: stores each differing field, flagged, and counts them.
struct ToTable {
    ModemParameterArray& table;
    int16_t count = 0;

    void Value(std::string_view name, double value)
    {
        // Works on a copy of the slot that holds the present value for the comparison;
        // SetParameterValue writes the copy back only when the value differs.
        ModemParameter parameter = GetModemParameter(table, name);
        if (SetParameterValue(table, value, parameter)) ++count;
    }

    void Text(std::string_view name, const std::string& text)
    {
        ModemParameter parameter = GetModemParameter(table, name);
        if (SetParameterText(table, text, parameter)) ++count;
    }

    template <typename T>
    void Whole(std::string_view name, const T& field) { Value(name, field); }

    template <typename T>
    void WholeList(std::string_view prefix, const std::array<T, kRateCount>& list)
    {
        for (int i = 0; i < kUsedRateCount; ++i) Value(Numbered(prefix, i), list[i]);
    }

    void PlainFlag(std::string_view name, bool field) { Value(name, field ? 1 : 0); }
    void WholeFlag(std::string_view name, bool field) { Value(name, field ? 1 : 0); }
    void InverseFlag(std::string_view name, bool field) { Value(name, field ? 0 : 1); }

    // Compared as text rather than as a number, matching the way ToRecord reads these parameters
    // from their text.
    template <typename T>
    void Decimal(std::string_view name, const T& field) { Text(name, DecimalText(field)); }

    // The comparison that follows is exact. Dividing by 1e6 gives the double nearest to the
    // decimal megahertz value, whereas multiplying by 1e-6 could be off in the last bit and flag
    // an unchanged frequency.
    void Frequency(std::string_view name, int32_t field) { Value(name, field / 1e6); }
};

} // namespace

bool ModemHasDataTypeParameters(double version)
{
    // Version 34 itself does not have them; 34.1 does.
    return version > 34;
}

void InitModemParameters(ModemParameterArray& table)
{
    for (size_t i = 0; i < table.size(); ++i) {
        // Resets text, value and flag as well, so calling this again discards everything the table
        // held.
        table[i] = ModemParameter{};
        if (i < kParameterNames.size()) table[i].Name = kParameterNames[i];
    }
}

// Updates an existing slot only: an unknown name gives false and leaves the table as it was. The
// slot keeps its own spelling of the name, and its flag comes from the argument, not from
// parameter.Flag.
bool SetModemParameter(ModemParameterArray& table, const ModemParameter& parameter, bool flag)
{
    const auto slot = FindSlot(table, parameter.Name);
    if (slot == table.end()) return false;
    slot->Text = parameter.Text;
    slot->Value = parameter.Value;
    slot->Flag = flag;
    return true;
}

ModemParameter GetModemParameter(const ModemParameterArray& table, std::string_view name)
{
    const auto slot = FindSlot(table, name);
    if (slot == table.end()) return {};
    // A copy, so changing it does not touch the table. It carries the caller's spelling of the
    // name and a cleared flag, whatever the slot's flag is.
    return ModemParameter{std::string(name), slot->Text, slot->Value, false};
}

std::string GetModemParameterText(const ModemParameterArray& table, std::string_view name)
{
    const auto slot = FindSlot(table, name);
    return slot == table.end() ? std::string() : slot->Text;
}

bool SetParameterValue(ModemParameterArray& table, double value, ModemParameter& parameter)
{
    parameter.Flag = false;
    // The comparison is with the caller's copy, not with the table, so the copy should be freshly
    // fetched. An equal value leaves the slot and its flag untouched.
    if (value == parameter.Value) return false;
    parameter.Value = value;
    // Text and value are renewed together, because some readers use one and some the other.
    parameter.Text = NumberText(value);
    parameter.Flag = true;
    SetModemParameter(table, parameter, true);
    return true;
}

bool SetParameterText(ModemParameterArray& table, std::string_view text, ModemParameter& parameter)
{
    parameter.Flag = false;
    if (text == parameter.Text) return false;
    parameter.Text = std::string(text);
    // The result is not checked, since a text such as a comment need not be a number.
    ReadModemNumber(text, parameter.Value);
    parameter.Flag = true;
    SetModemParameter(table, parameter, true);
    return true;
}

void CopyChangedParameters(std::span<ModemParameter> destination, const ModemParameterArray& table)
{
    size_t filled = 0;
    for (const ModemParameter& slot : table) {
        // Changes beyond the destination's size are dropped. With fewer changes than room, the
        // remaining elements keep their content. Entries come in table order, not in the order of
        // the comparison.
        if (filled == destination.size()) break;
        if (slot.Flag) destination[filled++] = slot;
    }
}

void ParametersToConfig(ConfigRecord& record, const ModemParameterArray& table)
{
    FlashConfigRecord& r = record.Flash;
    ToRecord toRecord{table};
    VisitMappedFields(r, toRecord);
    // Derived from the field just filled, so it must follow the visit.
    r.TwoStopBits = r.StopBits == 2;

    // Read from the unit, never written back.
    StoreSingle(GetModemParameter(table, "ESN").Value, r.Esn);
    r.ParamVersion = NumberText(GetModemParameter(table, "PARAM_VERS").Value);
    toRecord.Whole("RADIO_RANGE", r.RadioRange);
    toRecord.Whole("RADIO_TYPE", r.RadioType);
    ReadModemTruth(GetModemParameter(table, "RF_CHECKSUM_OK").Text, r.RfChecksumOk);
}

int16_t ConfigToParameters(ModemParameterArray& table, const ConfigRecord& record)
{
    // Clears the flags of earlier runs first; otherwise CopyChangedParameters would also pick up
    // parameters that no longer differ.
    for (ModemParameter& slot : table) slot.Flag = false;
    ToTable toTable{table};
    // The record is const here, so the template sees a const Flash and the visitor can only read
    // it.
    VisitMappedFields(record.Flash, toTable);
    return toTable.count;
}

} // namespace zelt
