/*
 * Moves version 1 configurations between records and to or from the header of a byte image. The
 * three merges are built from the same field groups and differ in which groups they take,
 * depending on production mode and on whether both records have the same EEPROM version. Each
 * merge returns the texts about differing settings, but copies regardless of them. None changes
 * the target's EEPROM version, product model or code version.
 */
#include "model/configv1record.h"

#include "core/appmodes.h"
#include "core/messageservice.h"

#include <algorithm>

namespace zelt {

ConfigV1Record LoadedConfigV1;
ConfigV1Record CurrentConfigV1;

namespace {

constexpr size_t kHeaderSize = 4;

// Only informs the technician: packing and unpacking have done their work by the time this is
// called, and the record is kept either way.
void CheckConfigV1Model(const ConfigV1Record& record)
{
    if (!IsKnownConfigV1Model(record.EepromVersion, record.ProductModel)) {
        ShowMessage("Modem Type is not correct!", MessageIcon::Exclamation);
    }
}

// The first count elements of the source (all of them when it has fewer).
template <typename T, size_t N>
void CopyFirst(std::array<T, N>& target, const std::array<T, N>& source, size_t count)
{
    // The smaller of the two counts keeps the copy inside arrays shorter than the requested
    // number; target elements behind the copied ones keep their values.
    std::copy_n(source.begin(), std::min(count, N), target.begin());
}

// The indices of the per-rate arrays that the merges take (the last is never taken).
constexpr size_t kMergedRates = 4;

// Production mode only selects the wording. Each text ends its own line, so several can be
// appended one after another, and no applicable text leaves the alert empty.
void AppendAlert(std::string& alert, bool applies, const char* production, const char* otherwise)
{
    if (applies) alert += std::string(ProductionMode ? production : otherwise) + "\r\n";
}

std::string CompatibilityAlert(const ConfigV1Record& target, const ConfigV1Record& source)
{
    std::string alert;
    AppendAlert(alert, target.HalfChannel != source.HalfChannel, "Half Channel Setting is to be changed.",
                "Half Channel Settings are NOT Compatible.");
    AppendAlert(alert, target.RadioType != source.RadioType, "Radio Type Setting is to be changed.",
                "Radio Type Settings are NOT Compatible.");
    AppendAlert(alert, target.RadioRange != source.RadioRange, "Radio Range Setting is to be changed.",
                "Radio Range Settings are NOT Compatible.");
    // Unlike the comparisons above, this looks at the source alone, since a merge that takes the
    // user data brings both options into the target.
    AppendAlert(alert, source.TransmitterDisabled && source.ReceiverDisabled, "Rx Only and Tx Only Options are both Set.",
                "Rx Only and Tx Only Options are both Set.");
    return alert;
}

// The channel variant, board and range.
void CopyIdentity(ConfigV1Record& t, const ConfigV1Record& s)
{
    t.HalfChannel = s.HalfChannel;
    t.LowestFreqAboveRange = s.LowestFreqAboveRange;
    t.RadioExtra2 = s.RadioExtra2;
    t.RadioType = s.RadioType;
    t.RadioRange = s.RadioRange;
}

// What the user sets: data options, channels, power, RSSI limits, comment.
void CopyUserData(ConfigV1Record& t, const ConfigV1Record& s)
{
    t.IdNumber = s.IdNumber;
    t.RadioExtra7 = s.RadioExtra7;
    t.CompatMode = s.CompatMode;
    t.BtFilterHalf = s.BtFilterHalf;
    t.NineDataBits = s.NineDataBits;
    t.RepeaterMode = s.RepeaterMode;
    t.PttWatchdog = s.PttWatchdog;
    t.DiagnosticGateway = s.DiagnosticGateway;
    t.DataExtra1 = s.DataExtra1;
    t.ExtendedTurnoff = s.ExtendedTurnoff;
    t.DataLevelChanged = s.DataLevelChanged;
    t.TwoStopBits = s.TwoStopBits;
    t.DynamicRssi = s.DynamicRssi;
    t.XtalCompatibility = s.XtalCompatibility;
    t.TransmitterDisabled = s.TransmitterDisabled;
    t.ReceiverDisabled = s.ReceiverDisabled;
    t.PttTimeoutSec = s.PttTimeoutSec;
    t.Channels = s.Channels;
    t.ChannelExtraA = s.ChannelExtraA;
    t.TxPower = s.TxPower;
    t.ChannelExtraB = s.ChannelExtraB;
    t.K58SHBaseConfig = s.K58SHBaseConfig;
    t.K58SBackCompat = s.K58SBackCompat;
    t.RssiLowRaw = s.RssiLowRaw;
    t.RssiHighRaw = s.RssiHighRaw;
    t.Comment = s.Comment;
}

// The per-rate times, which depend on the EEPROM version's layout.
void CopyRateTimes(ConfigV1Record& t, const ConfigV1Record& s)
{
    CopyFirst(t.T1Time, s.T1Time, kMergedRates);
    CopyFirst(t.ExtendedT1Time, s.ExtendedT1Time, kMergedRates);
    CopyFirst(t.T2Time, s.T2Time, kMergedRates);
    CopyFirst(t.ExtendedT2Time, s.ExtendedT2Time, kMergedRates);
    CopyFirst(t.ClampingTime, s.ClampingTime, kMergedRates);
}

// The radio part's calibration and the tail.
void CopyRadioPart(ConfigV1Record& t, const ConfigV1Record& s)
{
    t.RadioBlock = s.RadioBlock;
    t.RadioExtra4 = s.RadioExtra4;
    t.RadioExtra5 = s.RadioExtra5;
    t.RadioExtra6 = s.RadioExtra6;
    t.RadioExtra8 = s.RadioExtra8;
    t.PointValuesA = s.PointValuesA;
    t.PointValuesB = s.PointValuesB;
    t.PointValuesC = s.PointValuesC;
    t.TailBlock = s.TailBlock;
}

// What only a copy of everything takes.
void CopyRemainder(ConfigV1Record& t, const ConfigV1Record& s)
{
    t.RadioExtra1 = s.RadioExtra1;
    t.RadioExtra3 = s.RadioExtra3;
    // Up to ten elements are taken here, not the four of the other per-rate arrays.
    CopyFirst(t.RateExtra, s.RateExtra, 10);
    CopyFirst(t.RateExtraA, s.RateExtraA, kMergedRates);
    CopyFirst(t.RateExtraB, s.RateExtraB, kMergedRates);
    t.DataExtra2 = s.DataExtra2;
    t.DataExtra3 = s.DataExtra3;
    t.DataExtra4 = s.DataExtra4;
    t.ChannelExtraC = s.ChannelExtraC;
    t.ChannelExtraD = s.ChannelExtraD;
}

} // namespace

bool IsKnownConfigV1Model(int16_t eepromVersion, int16_t productModel)
{
    // Model 4 goes with versions 2 and 3 only, models 6 and 12 with version 6 and every later one.
    // Version 5, for example, is known for no model.
    if (productModel == 4) return eepromVersion == 2 || eepromVersion == 3;
    if (productModel == 6 || productModel == 12) return eepromVersion >= 6;
    return false;
}

void PackConfigV1Image(ByteImage image, const ConfigV1Record& record)
{
    // At most kConfigV1ImageSize elements are touched; a longer image keeps what lies behind them,
    // and a shorter one is used to its end.
    const ByteImage used = image.first(std::min(image.size(), static_cast<size_t>(kConfigV1ImageSize)));
    // Clearing has to come before the header is written, or it would erase it.
    std::fill(used.begin(), used.end(), int16_t{0});
    const int16_t header[kHeaderSize] = {record.EepromVersion, record.ProductModel, record.CodeVersionMajor,
                                         record.CodeVersionMinor};
    // An image of three elements gets the EEPROM version, the product model and the major code
    // version; an empty one gets nothing.
    std::copy_n(header, std::min(used.size(), kHeaderSize), used.begin());
    CheckConfigV1Model(record);
}

void UnpackConfigV1Image(ConfigV1Record& record, ConstByteImage image)
{
    // The order of these pointers must match the header order in PackConfigV1Image, or the values
    // would land in the wrong fields.
    int16_t* const header[kHeaderSize] = {&record.EepromVersion, &record.ProductModel, &record.CodeVersionMajor,
                                          &record.CodeVersionMinor};
    // An image with fewer than four elements leaves the remaining header fields as they were, and
    // the model check then judges those older values.
    for (size_t i = 0; i < std::min(image.size(), kHeaderSize); ++i) *header[i] = image[i];
    CheckConfigV1Model(record);
}

std::string MergeCopyParms(ConfigV1Record& target, const ConfigV1Record& source)
{
    // The alert has to be built before any copying, because afterwards the compared fields could
    // be equal and the differences would go unreported.
    const std::string alert = CompatibilityAlert(target, source);
    const bool sameVersion = target.EepromVersion == source.EepromVersion;
    // Outside production mode the target keeps its own channel variant, board, range and write
    // count, even when the alert names a difference.
    if (ProductionMode) {
        CopyIdentity(target, source);
        target.EepromWrites = source.EepromWrites;
    }
    CopyUserData(target, source);
    // The baud code and the rate times are taken only when both versions match, the rate times in
    // production mode only; otherwise the target's own stay.
    if (sameVersion) target.DataBaudCode = source.DataBaudCode;
    if (sameVersion && ProductionMode) CopyRateTimes(target, source);
    return alert;
}

std::string MergeCopyCurrentParms(ConfigV1Record& target, const ConfigV1Record& source)
{
    const std::string alert = CompatibilityAlert(target, source);
    // Takes the identity and the radio calibration and leaves the user's settings, rate times and
    // write count in the target. Neither the EEPROM version nor production mode limits what is
    // copied.
    CopyIdentity(target, source);
    CopyRadioPart(target, source);
    return alert;
}

std::string MergeCopyAllParms(ConfigV1Record& target, const ConfigV1Record& source)
{
    const std::string alert = CompatibilityAlert(target, source);
    // Production mode affects only the alert's wording here; the version test alone decides
    // whether the baud code and rate times are taken.
    const bool sameVersion = target.EepromVersion == source.EepromVersion;
    CopyIdentity(target, source);
    target.EepromWrites = source.EepromWrites;
    CopyUserData(target, source);
    CopyRadioPart(target, source);
    CopyRemainder(target, source);
    if (sameVersion) {
        target.DataBaudCode = source.DataBaudCode;
        CopyRateTimes(target, source);
    }
    return alert;
}

} // namespace zelt
