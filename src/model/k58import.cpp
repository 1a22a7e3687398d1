/*
 * Translates the text keys of one settings section into the fields of a ConfigV1Record.
 * ImportOldModemFile checks that the file exists and hands ReadOldModemKeys to ReadParameterFile,
 * which runs it on a copy of the record. The reading order matters: the product model selects the
 * data rate codes and the names of the timing keys, the radio type selects the range mapping, and
 * both type and range select the table entry behind the lowest frequency.
 */
#include "model/k58import.h"

#include "core/profile.h"
#include "model/diagconv.h"
#include "model/keyreader.h"
#include "model/parmfiles.h"
#include "model/radspecs.h"

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

const std::string kSection = "HV-5190";

// The match is exact and case-sensitive, so any other spelling counts as not enabled.
bool IsEnabled(const std::string& text) { return text == "ENABLED"; }

struct RadioTypeCode {
    const char* text;
    int32_t radioType;
    int32_t halfChannel;
};

// Each code text sets two fields at once: "721120" gives radio type 1 and half channel 2.
const RadioTypeCode kRadioTypeCodes[] = {
    {"7204", 0, 0}, {"720112", 0, 1}, {"720120", 0, 2}, {"7214", 1, 0}, {"721112", 1, 1}, {"721120", 1, 2},
};

// The code a record stands for when the file names none.
std::string DefaultRadioTypeCode(const ConfigV1Record& record)
{
    const std::string board = record.RadioType == 1 ? "7211" : "7201";
    if (record.HalfChannel == 2) return board + "20";
    if (record.HalfChannel == 1) return board + "12";
    return board;
}

void ApplyRadioTypeCode(ConfigV1Record& record, const std::string& text)
{
    // These values stand when the text matches no table entry, so the record's earlier type and
    // half channel do not survive an unknown code.
    record.RadioType = 0;
    record.HalfChannel = 1;
    for (const RadioTypeCode& code : kRadioTypeCodes) {
        if (text == code.text) {
            record.RadioType = code.radioType;
            record.HalfChannel = code.halfChannel;
            return;
        }
    }
}

// The rate texts that end the timing keys, per data rate index 0..3.
const std::array<const char*, 4>& RateTexts(int16_t productModel)
{
    // The arrays are static because the function returns a reference that its caller goes on
    // using.
    static const std::array<const char*, 4> model12 = {"4800", "9600", "2400", "N9600"};
    static const std::array<const char*, 4> model6 = {"4800", "9600", "19200", "N9600"};
    static const std::array<const char*, 4> other = {"1200 Baud", "2400 Baud", "4800 Baud", "9600 Baud"};
    if (productModel == 12) return model12;
    if (productModel == 6) return model6;
    return other;
}

// The data rate index of a data baud rate.
int16_t DataBaudCodeOf(int16_t productModel, int32_t baud)
{
    // Rates that are not listed fall to the last choice: code 1 for models 12 and 6, code 3 for
    // the others. The same baud can have different codes: 4800 is 0 for model 12 but 2 for a model
    // outside these two.
    if (productModel == 12) return baud == 4800 ? 0 : baud == 2400 ? 2 : 1;
    if (productModel == 6) return baud == 4800 ? 0 : baud == 19200 ? 2 : 1;
    return baud == 1200 ? 0 : baud == 2400 ? 1 : baud == 4800 ? 2 : 3;
}

int32_t RadSpecsLowRxHz(int32_t board, int32_t range)
{
    const int index = RangeTableIndex(board, range, 0);
    return index < 0 ? 0 : RadSpecsTable[static_cast<size_t>(index)].RxHz;
}

// A level in dBm as a raw RSSI limit 0..85.
int16_t RssiLimitRaw(int16_t dbm)
{
    return std::clamp<int16_t>(RssiDbmToRaw(dbm), 0, 85);
}

void ReadCodeVersion(KeyReader& read, ConfigV1Record& record)
{
    // Major and minor travel as one number with four decimals: 3.25 becomes major 3 and minor
    // 2500. The minor part is stored only if the major part fitted, so the two are not mixed from
    // different versions.
    double version = record.CodeVersionMajor + record.CodeVersionMinor / 10000.0;
    read.Number(kSection, "Code Version", version);
    const double whole = std::floor(version);
    if (StoreWhole(whole, record.CodeVersionMajor)) {
        StoreWhole((version - whole) * 10000, record.CodeVersionMinor);
    }
}

void ReadLowestFrequency(KeyReader& read, ConfigV1Record& record)
{
    // Starting from the table's own low receive point means that a missing or unreadable key
    // cannot raise the flag below, since the value then equals the one it is compared with.
    int32_t lowestHz = RadSpecsLowRxHz(record.RadioType, record.RadioRange);
    read.Frequency(kSection, "Lowest Frequency", lowestHz);
    record.LowestFreqAboveRange = false;
    record.RadioExtra2 = 0;
    // Only radio type 0 with range 0 can raise the flag, and only when the frequency is more than
    // 5 MHz above the table's point; exactly 5 MHz is not enough. The sum is formed in 64 bits so
    // that it cannot overflow.
    if (record.RadioType == 0 && record.RadioRange == 0 &&
        static_cast<int64_t>(lowestHz) > static_cast<int64_t>(RadSpecsLowRxHz(0, 0)) + 5000000) {
        record.LowestFreqAboveRange = true;
    }
}

void ReadTimes(KeyReader& read, ConfigV1Record& record)
{
    // The product model must already be read, because it decides the key endings: index 2 is read
    // from "T1 Time @19200" for model 6 and from "T1 Time @2400" for model 12. The spaces in the
    // key texts bring them to equal width and are passed on as part of the key.
    const auto& rates = RateTexts(record.ProductModel);
    for (size_t r = 0; r < rates.size(); ++r) {
        const std::string rate = rates[r];
        read.Whole(kSection, "         T1 Time @" + rate, record.T1Time[r]);
        read.Whole(kSection, "Extended T1 Time @" + rate, record.ExtendedT1Time[r]);
        read.Whole(kSection, "         T2 Time @" + rate, record.T2Time[r]);
        read.Whole(kSection, "Extended T2 Time @" + rate, record.ExtendedT2Time[r]);
        read.Whole(kSection, "   Clamping Time @" + rate, record.ClampingTime[r]);
    }
}

void ReadChannels(KeyReader& read, ConfigV1Record& record)
{
    for (size_t c = 0; c < kV1ChannelCount; ++c) {
        // Keys count from 1 and array elements from 0, so "Transmit Channel1" fills Channels[0].
        const std::string n = DecimalText(static_cast<int64_t>(c) + 1);
        read.Frequency(kSection, "Transmit Channel" + n, record.Channels[c].TxHz);
        read.Frequency(kSection, "Receiver Channel" + n, record.Channels[c].RxHz);
        read.Whole(kSection, "Transmit Power Channel" + n, record.TxPower[c]);
    }
}

void ReadOldModemKeys(KeyReader& read, ConfigV1Record& r)
{
    read.Whole(kSection, "EEProm Version", r.EepromVersion);
    read.Whole(kSection, "Product Model", r.ProductModel);
    ReadCodeVersion(read, r);
    read.Whole(kSection, "EEProm Writes", r.EepromWrites);
    read.Number(kSection, "ID Number", r.IdNumber);
    ApplyRadioTypeCode(r, read.Text(kSection, "Radio Type Code", DefaultRadioTypeCode(r)));

    // The keys below that are mapped take their default when their value does
    // not convert, rather than whatever number was read before.
    int16_t rangeCode = 5;
    read.Whole(kSection, "Radio Range Code", rangeCode);
    // Needs the radio type set just above, since the same code maps differently for each type. The
    // lowest frequency in turn needs the range stored here.
    r.RadioRange = MapOldRangeCode(r.RadioType, rangeCode);
    ReadLowestFrequency(read, r);

    // Discards the mode the record came with, so that the later test for 1 sees only what this
    // file's "Xtal Compatibility" key has set.
    r.CompatMode = 2;
    int32_t baud = 9600;
    read.Whole(kSection, "Data Baud Rate", baud);
    r.DataBaudCode = DataBaudCodeOf(r.ProductModel, baud);
    double btFilter = 0.5;
    read.Number(kSection, "BT Filter", btFilter);
    // An exact comparison works because 0.5 has an exact binary form; any other filter value gives
    // false.
    r.BtFilterHalf = btFilter == 0.5;
    int16_t dataBits = 8;
    read.Whole(kSection, "Data Bits", dataBits);
    r.NineDataBits = dataBits == 9;
    // The switches read as text fall back to the fixed word given here, not to the record's
    // present setting.
    r.RepeaterMode = IsEnabled(read.Text(kSection, "Repeater Mode", "DISABLED"));
    r.PttWatchdog = IsEnabled(read.Text(kSection, "PTT Watchdog", "ENABLED"));
    r.DiagnosticGateway = IsEnabled(read.Text(kSection, "Diagnostic Gateway", "DISABLED"));
    r.ExtendedTurnoff = IsEnabled(read.Text(kSection, "Extended Turnoff", "DISABLED"));
    r.DataLevelChanged = read.Text(kSection, "Data Level", "NORMAL") != "NORMAL";
    int16_t stopBits = 1;
    read.Whole(kSection, "Data Stop Bits", stopBits);
    r.TwoStopBits = stopBits == 2;
    r.DynamicRssi = IsEnabled(read.Text(kSection, "Dynamic RSSI", "ENABLED"));
    r.XtalCompatibility = IsEnabled(read.Text(kSection, "Xtal Compatibility", "DISABLED"));
    if (r.XtalCompatibility) r.CompatMode = 1;
    // The field has the opposite sense of the key. Without the key the transmitter stays enabled,
    // while any text other than "ENABLED" disables it.
    r.TransmitterDisabled = !IsEnabled(read.Text(kSection, "Transmitter", "ENABLED"));
    r.ReceiverDisabled = !IsEnabled(read.Text(kSection, "Receiver", "ENABLED"));
    r.K58SHBaseConfig = IsEnabled(read.Text(kSection, "K58SH Base Configuration", "DISABLED"));
    r.K58SBackCompat = IsEnabled(read.Text(kSection, "K58S Back Compatibility", "DISABLED"));
    // Xtal compatibility takes precedence: mode 1 stays even when back compatibility is enabled
    // too. Otherwise the mode is 0 with back compatibility and 2 without.
    if (r.CompatMode != 1) r.CompatMode = r.K58SBackCompat ? 0 : 2;

    int16_t rssiLow = -115;
    read.Whole(kSection, "RSSI Low", rssiLow);
    r.RssiLowRaw = RssiLimitRaw(rssiLow);
    int16_t rssiHigh = -115;
    read.Whole(kSection, "RSSI High", rssiHigh);
    r.RssiHighRaw = RssiLimitRaw(rssiHigh);

    read.Number(kSection, "PTT Timeout Sec", r.PttTimeoutSec);
    // The record's own date is the default text, in ISO form, for a file that lacks the key.
    ReadLocaleDate(read.Text(kSection, "Setup date was", IsoDateText(r.SetupDate)), r.SetupDate);
    r.Comment = read.Text(kSection, "Comment", r.Comment);

    ReadTimes(read, r);
    ReadChannels(read, r);
}

} // namespace

// The older codes do not follow the range numbers: for type 0, code 9 is range 0, code 0 is range
// 1 and code 100 is range 9. Type 1 shifts its codes 10..13 down by 6, so 12 becomes 6.
int16_t MapOldRangeCode(int32_t radioType, int16_t code)
{
    if (radioType == 0) {
        switch (code) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 3;
        case 3: return 4;
        case 5: return 5;
        case 6: return 6;
        case 7: return 7;
        case 8: return 8;
        case 9: return 0;
        case 100: return 9;
        default: return 5;
        }
    }
    if (radioType == 1 && code >= 10 && code <= 13) return static_cast<int16_t>(code - 6);
    return 5;
}

bool ImportOldModemFile(ConfigV1Record& record, const std::string& fileName)
{
    // The checks run from left to right, so an empty name is turned down before a path is made
    // from it, and nothing is read unless an ordinary file is there.
    return !fileName.empty() && IsOrdinaryFile(ResolveProfilePath(fileName)) &&
           ReadParameterFile(record, fileName, ReadOldModemKeys);
}

int32_t OldModemDataBaud(const ConfigV1Record& record)
{
    static constexpr std::array<int32_t, 4> model12 = {4800, 9600, 2400, 9600};
    static constexpr std::array<int32_t, 4> model6 = {4800, 9600, 19200, 9600};
    static constexpr std::array<int32_t, 4> other = {1200, 2400, 4800, 9600};
    if (!IsKnownConfigV1Model(record.EepromVersion, record.ProductModel)) return 0;
    // Checked before the code is used as an array index below; a negative code would turn into a
    // huge one.
    if (record.DataBaudCode < 0 || record.DataBaudCode > 3) return 0;
    const auto& rates = record.ProductModel == 12 ? model12 : record.ProductModel == 6 ? model6 : other;
    return rates[static_cast<size_t>(record.DataBaudCode)];
}

} // namespace zelt
