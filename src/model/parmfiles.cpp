/*
 * Loads and saves three sets of settings as sectioned key files: the user parameters of a
 * ConfigRecord, the test parameters of a TransceiverRecord, and the RadSpecs table with its
 * factory defaults. Each reader first checks the path with IsOrdinaryFile and then passes
 * ReadParameterFile a routine that fetches the keys one by one. Each writer puts its keys into an
 * IniWriter and returns the result of Commit(). Section and key names are the only link between
 * the two directions, so a name changed in a writer has to change in its reader too; kFlashKeys
 * and ForEachRangePoint keep part of that in one place. The RadSpecs functions work on the shared
 * RadSpecsTable and RadSpecsDefaults rather than on a record from the caller.
 */
#include "model/parmfiles.h"

#include "core/appfolders.h"
#include "core/busypointer.h"
#include "core/hexcodec.h"
#include "core/settingsfile.h"
#include "model/conversions.h"
#include "model/keyreader.h"
#include "model/radspecs.h"
#include "model/rangetables.h"

#include <variant>
#include <vector>

namespace zelt {

namespace {

constexpr int kUsedRates = 5;

// The section of rate r's keys; rates 2 and 3 share one for their times.
const char* RateSection(int r)
{
    // The index is not checked, so r has to be 0 to 4. Entries 2 and 3 are equal on purpose, and
    // keys that must differ between those two rates need the rate in their name.
    static const char* const names[kUsedRates] = {"4800 Baud", "9600 Baud", "19200 Baud 4FSK", "19200 Baud 4FSK",
                                                  "38400 Baud"};
    return names[r];
}

// Rate 2's own times: older files lack this section and give rate 3's times.
constexpr const char* kRate2Section = "19200 Baud 2FSK";

// Channels count from 0 in the record and from 1 in the file: Channel[0] is stored under "Channel
// 1".
std::string ChannelSection(int channel) { return "Channel " + DecimalText(channel + 1); }

void WriteFrequency(IniWriter& writer, const std::string& section, const std::string& key, int32_t hz)
{
    // Frequencies are whole hertz in the records and megahertz text in the files, so they go
    // through here instead of a plain Write, and the readers fetch them with Frequency rather than
    // Whole.
    writer.Write(section, key, FormatMhz(hz));
}

void WriteRadioTypes(IniWriter& writer)
{
    // Both parameter file writers put out this fixed list; the key routines in this file do not
    // ask for it.
    writer.Write("Radio Types", "7204", "0");
    writer.Write("Radio Types", "7214", "1");
}

void WriteRateTimes(IniWriter& writer, const std::string& section, const FlashConfigRecord& f, int r)
{
    writer.Write(section, "T1 Time", f.T1Time[static_cast<size_t>(r)]);
    writer.Write(section, "Extended T1 Time", f.ExtendedT1Time[static_cast<size_t>(r)]);
    writer.Write(section, "T2 Time", f.T2Time[static_cast<size_t>(r)]);
    writer.Write(section, "Extended T2 Time", f.ExtendedT2Time[static_cast<size_t>(r)]);
}

template <typename Read>
void ReadRateTimes(Read&& read, FlashConfigRecord& f, int r)
{
    // The caller supplies the way a key is read, so the same four names serve both a plain lookup
    // and one with a second section to fall back on. They have to match those in WriteRateTimes.
    read("T1 Time", f.T1Time[static_cast<size_t>(r)]);
    read("Extended T1 Time", f.ExtendedT1Time[static_cast<size_t>(r)]);
    read("T2 Time", f.T2Time[static_cast<size_t>(r)]);
    read("Extended T2 Time", f.ExtendedT2Time[static_cast<size_t>(r)]);
}

// The plain keys of the user parameter file, in the order they are written.
using FlashField = std::variant<int16_t FlashConfigRecord::*, int32_t FlashConfigRecord::*, bool FlashConfigRecord::*>;
struct FlashKey {
    const char* section;
    const char* key;
    // A pointer to the member, not to a value, so one constant table serves every
    // FlashConfigRecord, for reading as well as writing.
    FlashField field;
};
using F = FlashConfigRecord;
// ReadUserKeys and WriteUserParmFile both walk this table, so a new plain parameter needs one row
// here and no other code, provided its field is an int16_t, int32_t or bool. The field's type is
// carried by the variant and selects the matching read or write call. Moving a row changes the
// order of the written keys; renaming a key means that values saved under the old name are no
// longer looked up.
const FlashKey kFlashKeys[] = {
    {"User Parameters", "RSSI Off Threshold", &F::RssiOffThreshold},
    {"User Parameters", "RSSI On Threshold", &F::RssiOnThreshold},
    {"User Parameters", "Dynamic CD Enable", &F::DynamicCdEnable},
    {"User Parameters", "Dynamic Carrier Threshold", &F::DynamicCarrierThreshold},
    {"User Parameters", "Online Diags Enable", &F::OnlineDiagsEnable},
    {"User Parameters", "Enable Raw Diags", &F::RawDiagsOnly},
    {"User Parameters", "Extended T1 Enable", &F::ExtendedT1Enable},
    {"User Parameters", "Extended T2 Enable", &F::ExtendedT2Enable},
    {"User Parameters", "RF Channel", &F::RfChannel},
    {"User Parameters", "PTT Watchdog Time", &F::PttWatchdogTime},
    {"User Parameters", "PTT Watchdog Enable", &F::PttWatchdogEnable},
    {"User Parameters", "Tx Duty Cycle", &F::TxDutyCycle},
    {"User Parameters", "TX Prohibited", &F::TxProhibited},
    {"User Parameters", "TX Warp Offset", &F::TxWarpOffset},
    {"User Parameters", "Use Auto Deviation", &F::UseAutoDeviation},
    {"User Parameters", "Invert Data", &F::InvertData},
    {"User Parameters", "Data Network Type", &F::DataNetworkType},
    {"Data Parameters", "Parity", &F::Parity},
    {"Data Parameters", "Baud Rate", &F::RadioRate},
    {"Data Parameters", "Data Bits", &F::DataBits},
    {"Data Parameters", "Stop Bits", &F::StopBits},
    {"Data Parameters", "DOX Mode", &F::DoxMode},
};

// Calls fn(board, range, point, section, point name) for every point of every
// board and range, in the files' order.
template <typename Fn>
void ForEachRangePoint(Fn fn)
{
    // The section name depends only on board and range and is built once for all points of a
    // range. The callback receives indices within the three counts, which lets the callers index
    // their tables without a check of their own.
    for (int16_t board = 0; board < kBoardCount; ++board) {
        for (int16_t range = 0; range < kRangeCount; ++range) {
            const std::string section = RadioRangeName(board, range);
            for (int16_t p = 0; p < kPointCount; ++p) fn(board, range, p, section, PointName(p));
        }
    }
}

// The board keys of the test parameter file keep the remainder of the file's
// number, with the number's sign (-3 % 2 is -1). Only a number the file holds
// is taken: a missing key, or one that does not convert or fit, leaves the
// field as it was, whatever it holds.
void ReadRemainder(KeyReader& read, const std::string& section, const std::string& key, int32_t divisor,
                   int32_t& field)
{
    int32_t value = 0;
    // The number lands in a local first, so a failed read cannot disturb the field. With divisor
    // 10, a stored 13 becomes 3.
    if (read.Has(section, key) && read.Whole(section, key, value)) field = value % divisor;
}

// ReadTestKeys and WriteTestParmFile pick these by position, 0 to 4, so the order has to stay as
// it is or adjustments end up under another section's name.
const std::string kPointSections[] = {"Front-End Adj", "Mod Adj", "Power Adj", "Deviation Adj", "Deviation Freq"};

} // namespace

// The gate in front of each file read here, and the test by which RadSpecsReadPath chooses its
// file. The checks on the name come first: an empty path, a path ending in a slash such as "cfg/",
// and a name starting with a dot such as "cfg/.old" are refused before ProfileFileKindOf is asked.
// Only '/' separates folders.
bool IsOrdinaryFile(const std::string& path)
{
    if (path.empty()) return false;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name[0] == '.') return false;
    return ProfileFileKindOf(path) == ProfileFileKind::Ordinary;
}

namespace {

void ReadUserKeys(KeyReader& read, ConfigRecord& record)
{
    FlashConfigRecord& f = record.Flash;
    for (const FlashKey& k : kFlashKeys) {
        // The visit turns the stored member pointer back into its exact type, so Whole gets a
        // reference to the record's own field and stores into it directly.
        std::visit([&](auto member) { read.Whole(k.section, k.key, f.*member); }, k.field);
    }

    for (int r = 0; r < kUsedRates; ++r) {
        const std::string section = RateSection(r);
        if (r == 2) {
            // Rate 2 is looked up in its own section, with the shared section as the fallback.
            // This is what lets a file without the "19200 Baud 2FSK" section still supply times
            // for rate 2.
            ReadRateTimes([&](const char* key, int16_t& field) { read.WholeWithFallback(kRate2Section, section, key, field); },
                          f, r);
        } else {
            ReadRateTimes([&](const char* key, int16_t& field) { read.Whole(section, key, field); }, f, r);
        }
        // The rate number is part of the key because rates 2 and 3 share a section: "Default
        // Deviation2" and "Default Deviation3" stand side by side there. Unlike the channel
        // sections, this number counts from 0.
        read.Whole(section, "Default Deviation" + DecimalText(r), f.DefaultDeviation[static_cast<size_t>(r)]);
        read.Whole(section, "Custom Deviation" + DecimalText(r), f.CustomDeviation[static_cast<size_t>(r)]);
    }

    for (int c = 0; c < kChannelCount; ++c) {
        ChannelRecord& channel = f.Channel[static_cast<size_t>(c)];
        read.Frequency(ChannelSection(c), "Tx Frequency", channel.TxFrequency);
        read.Frequency(ChannelSection(c), "Rx Frequency", channel.RxFrequency);
        read.Whole(ChannelSection(c), "Power Adjust", channel.PowerAdjust);
    }
}

} // namespace

bool ReadUserParmFile(ConfigRecord& record, const std::string& fileName)
{
    // A path that is not an ordinary file gives false before the record is touched; otherwise the
    // result is that of ReadParameterFile.
    return IsOrdinaryFile(fileName) && ReadParameterFile(record, fileName, ReadUserKeys);
}

bool WriteUserParmFile(const std::string& fileName, const ConfigRecord& record)
{
    // Lives until the function returns, so it spans the Commit() at the end as well as the writes.
    BusyPointer busy;
    IniWriter w(fileName);
    const FlashConfigRecord& f = record.Flash;
    WriteRadioTypes(w);
    // These two come from the Eeprom part of the record and go out only: ReadUserKeys does not
    // read them back, so loading a user file leaves the record's radio type and range alone.
    w.Write("Radio Types", "Radio Type", record.Eeprom.RadioType);
    w.Write("Radio Types", "Radio Range", record.Eeprom.RadioRange);

    for (const FlashKey& k : kFlashKeys) {
        std::visit([&](auto member) { w.Write(k.section, k.key, f.*member); }, k.field);
    }

    // The ascending order matters for the section that rates 2 and 3 share: both write the same
    // four time keys there, and rate 3 is the later one.
    for (int r = 0; r < kUsedRates; ++r) {
        const std::string section = RateSection(r);
        // Rate 2 keeps its own times in a section of their own; the shared
        // section stays as older programs wrote and read it.
        if (r == 2) WriteRateTimes(w, kRate2Section, f, r);
        WriteRateTimes(w, section, f, r);
        w.Write(section, "Default Deviation" + DecimalText(r), f.DefaultDeviation[static_cast<size_t>(r)]);
        w.Write(section, "Custom Deviation" + DecimalText(r), f.CustomDeviation[static_cast<size_t>(r)]);
    }

    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelRecord& channel = f.Channel[static_cast<size_t>(c)];
        WriteFrequency(w, ChannelSection(c), "Tx Frequency", channel.TxFrequency);
        WriteFrequency(w, ChannelSection(c), "Rx Frequency", channel.RxFrequency);
        w.Write(ChannelSection(c), "Power Adjust", channel.PowerAdjust);
    }
    // The single result stands for the whole file; the Write calls before it are not checked one
    // by one.
    return w.Commit();
}

namespace {

void ReadTestKeys(KeyReader& read, TransceiverRecord& record)
{
    const std::string tp = "Transceiver Parameters";
    // Type and range are reduced on reading, so non-negative numbers from the file end up as 0 or
    // 1 and 0 to 9. The other keys are taken without such a reduction.
    ReadRemainder(read, tp, "Radio Type", 2, record.RadioType);
    ReadRemainder(read, tp, "Radio Range", 10, record.RadioRange);
    read.Whole(tp, "EEPROM Map Revision", record.EepromMapRevision);
    read.Whole(tp, "Board Revision", record.BoardRevision);
    read.Whole(tp, "Synthesizer Type", record.SynthesizerType);
    read.Whole(tp, "Overvoltage Set", record.OvervoltageSet);
    read.Whole(tp, "Tx Time", record.TxTime);
    read.Whole(tp, "Freq Offset", record.FreqOffset);

    for (int16_t p = 0; p < kPointCount; ++p) {
        const size_t i = static_cast<size_t>(p);
        read.Whole(kPointSections[0], PointName(p), record.FrontEndAdj[i]);
        read.Whole(kPointSections[1], PointName(p), record.ModAdj[i]);
        read.Whole(kPointSections[2], PointName(p), record.PowerAdj[i]);
        read.Whole(kPointSections[3], PointName(p), record.Deviation[i].DeviationAdj);
        read.Whole(kPointSections[4], PointName(p), record.Deviation[i].DeviationFreq);
    }
    for (int k = 0; k < kRssiPointCount; ++k) {
        read.Whole("RSSI Calibration", "RSSI Point " + DecimalText(k), record.RssiPoint[static_cast<size_t>(k)]);
    }
    read.Whole("RSSI Temp Table", "Table ID", record.RssiTempTableId);
    // The list is split into a zero-filled buffer with one element more than the record's table,
    // and that extra element is not copied. Places the text does not fill reach the record as 0.
    std::vector<int16_t> table(kRssiTableSize + 1, 0);
    SplitHexList(table, read.Text("RSSI Temp Table", "Table", ""), 0, ",");
    // The copy is unconditional, so the record's previous table does not survive a read, whatever
    // the file held for this key.
    std::copy_n(table.begin(), kRssiTableSize, record.RssiTempTable.begin());

    ForEachRangePoint([&](int16_t board, int16_t range, int16_t p, const std::string& section,
                          const std::string& name) {
        // The entry is a place inside the record's own table, so the two reads below store
        // straight into the record. The pointer is used untested and relies on the index ranges of
        // ForEachRangePoint.
        RangePoint* point = RangeTableEntry(record.RangeTable, board, range, p);
        read.Frequency(section, name + "Rx Frequency", point->RxHz);
        read.Frequency(section, name + "Tx Frequency", point->TxHz);
    });
    read.Frequency("Band Edges", "Min Frequency", record.MinFrequency);
    read.Frequency("Band Edges", "Max Frequency", record.MaxFrequency);
}

} // namespace

bool ReadTestParmFile(TransceiverRecord& record, const std::string& fileName)
{
    return IsOrdinaryFile(fileName) && ReadParameterFile(record, fileName, ReadTestKeys);
}

bool WriteTestParmFile(const std::string& fileName, const TransceiverRecord& record)
{
    IniWriter w(fileName);
    WriteRadioTypes(w);
    const std::string tp = "Transceiver Parameters";
    // Type and range are written as they stand; the remainder is taken only when the file is read.
    w.Write(tp, "Radio Type", record.RadioType);
    w.Write(tp, "Radio Range", record.RadioRange);
    w.Write(tp, "EEPROM Map Revision", record.EepromMapRevision);
    w.Write(tp, "Board Revision", record.BoardRevision);
    w.Write(tp, "Synthesizer Type", record.SynthesizerType);
    w.Write(tp, "Overvoltage Set", record.OvervoltageSet);
    w.Write(tp, "Tx Time", record.TxTime);
    w.Write(tp, "Freq Offset", record.FreqOffset);

    // One loop per section keeps the points of a section together in the order of writing.
    // ReadTestKeys can visit all five sections for each point instead, because it looks keys up by
    // name.
    for (int16_t p = 0; p < kPointCount; ++p) w.Write(kPointSections[0], PointName(p), record.FrontEndAdj[static_cast<size_t>(p)]);
    for (int16_t p = 0; p < kPointCount; ++p) w.Write(kPointSections[1], PointName(p), record.ModAdj[static_cast<size_t>(p)]);
    for (int16_t p = 0; p < kPointCount; ++p) w.Write(kPointSections[2], PointName(p), record.PowerAdj[static_cast<size_t>(p)]);
    for (int16_t p = 0; p < kPointCount; ++p) {
        w.Write(kPointSections[3], PointName(p), record.Deviation[static_cast<size_t>(p)].DeviationAdj);
    }
    for (int16_t p = 0; p < kPointCount; ++p) {
        w.Write(kPointSections[4], PointName(p), record.Deviation[static_cast<size_t>(p)].DeviationFreq);
    }
    for (int k = 0; k < kRssiPointCount; ++k) {
        w.Write("RSSI Calibration", "RSSI Point " + DecimalText(k), record.RssiPoint[static_cast<size_t>(k)]);
    }
    w.Write("RSSI Temp Table", "Table ID", record.RssiTempTableId);
    // The whole table becomes one line of text. The 0 and the comma have to be the same as in the
    // SplitHexList call of ReadTestKeys, or the list would not split back into the same entries.
    w.Write("RSSI Temp Table", "Table", JoinHexList(record.RssiTempTable, kRssiTableSize, 0, ","));

    ForEachRangePoint([&](int16_t board, int16_t range, int16_t p, const std::string& section,
                          const std::string& name) {
        const RangePoint* point = RangeTableEntry(record.RangeTable, board, range, p);
        WriteFrequency(w, section, name + "Rx Frequency", point->RxHz);
        WriteFrequency(w, section, name + "Tx Frequency", point->TxHz);
    });
    WriteFrequency(w, "Band Edges", "Min Frequency", record.MinFrequency);
    WriteFrequency(w, "Band Edges", "Max Frequency", record.MaxFrequency);
    return w.Commit();
}

namespace {
// A name without a folder: the file lies in the configuration folder, which
// its first save makes.
constexpr const char* kRadSpecsName = "radspecs.cfg";
} // namespace

std::string RadSpecsWritePath() { return ResolveProfilePath(kRadSpecsName); }

std::string RadSpecsReadPath()
{
    const std::string own = RadSpecsWritePath();
    // The file in the configuration folder wins as soon as it passes the test, and the factory
    // file serves until then. The choice is made anew on each call, so a later read can pick up a
    // file saved in between.
    return IsOrdinaryFile(own) ? own : FactoryRadSpecsPath();
}

namespace {

void ReadRadSpecsKeys(KeyReader& read, RadSpecsArray& table)
{
    ForEachRangePoint([&](int16_t board, int16_t range, int16_t p, const std::string& section,
                          const std::string& name) {
        // The table is flat, and RangeTableIndex maps board, range and point to a position in it.
        // WriteRadSpecs uses the same mapping, which keeps each key tied to the same entry.
        RadSpecsPoint& s = table[static_cast<size_t>(RangeTableIndex(board, range, p))];
        read.Frequency(section, name + "Rx Frequency", s.RxHz);
        read.Frequency(section, name + "Tx Frequency", s.TxHz);
        read.Whole(section, name + "Rx CN", s.RxCn);
        read.Whole(section, name + "Rx FC 8", s.RxFc8);
        read.Whole(section, name + "Rx FC 5", s.RxFc5);
        read.Whole(section, name + "Tx CN", s.TxCn);
        read.Whole(section, name + "Tx FC 8", s.TxFc8);
        read.Whole(section, name + "Tx FC 5", s.TxFc5);
    });
}

bool ReadRadSpecsFile(RadSpecsArray& table, const std::string& path)
{
    // The target table is a parameter so that the working table and the factory defaults share one
    // set of keys.
    return IsOrdinaryFile(path) && ReadParameterFile(table, path, ReadRadSpecsKeys);
}

} // namespace

// Reads directly into the working table, without the temporary that ReadFactoryRadSpecs uses.
bool ReadRadSpecs() { return ReadRadSpecsFile(RadSpecsTable, RadSpecsReadPath()); }

std::string FactoryRadSpecsPath() { return ProgramFolder() + "/radspecs.cfg"; }

bool ReadFactoryRadSpecs()
{
    // The file is read into a zeroed temporary and copied over only after success, so a failed
    // read leaves RadSpecsDefaults as it was.
    RadSpecsArray factory{};
    if (!ReadRadSpecsFile(factory, FactoryRadSpecsPath())) return false;
    RadSpecsDefaults = factory;
    return true;
}

bool WriteRadSpecs()
{
    // The bare name is the one RadSpecsWritePath resolves, not the factory path. What is saved is
    // the working table; RadSpecsDefaults is not written to a file here.
    IniWriter w(kRadSpecsName);
    ForEachRangePoint([&](int16_t board, int16_t range, int16_t p, const std::string& section,
                          const std::string& name) {
        const RadSpecsPoint& s = RadSpecsTable[static_cast<size_t>(RangeTableIndex(board, range, p))];
        WriteFrequency(w, section, name + "Rx Frequency", s.RxHz);
        WriteFrequency(w, section, name + "Tx Frequency", s.TxHz);
        w.Write(section, name + "Rx CN", s.RxCn);
        w.Write(section, name + "Rx FC 8", s.RxFc8);
        w.Write(section, name + "Rx FC 5", s.RxFc5);
        w.Write(section, name + "Tx CN", s.TxCn);
        w.Write(section, name + "Tx FC 8", s.TxFc8);
        w.Write(section, name + "Tx FC 5", s.TxFc5);
    });
    return w.Commit();
}

} // namespace zelt
