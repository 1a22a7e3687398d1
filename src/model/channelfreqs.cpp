/*
 * Checks or corrects the receive and transmit frequency of each channel in two passes over one
 * record. The first pass tests a channel's receive frequency, then its transmit frequency, against
 * the restricted bands and then the limits; the second tests the channel raster on whatever the
 * first left in the record. The report flag decides at each violation between a message and a
 * corrected field, and both passes share one result code that starts at -1.
 */
#include "model/channelfreqs.h"

#include "core/messageservice.h"
#include "model/conversions.h"
#include "model/rangetables.h"

#include <string>

namespace zelt {

namespace {

constexpr const char* kInvalidTitle = "Invalid Frequency!";
constexpr const char* kRangeTitle = "Frequency Out Of Range!";
constexpr const char* kRxCaption = "Rx Frequency (";
constexpr const char* kTxCaption = "Tx Frequency (";

struct Limits {
    bool known = false; // a board or range outside the tables has no band edges
    int32_t low = 0;
    int32_t high = 0;
};

// One direction (receive or transmit) of one channel.
struct Direction {
    const char* caption; // "Rx Frequency (" or "Tx Frequency ("
    Limits limits;
    int16_t code;        // the result code of a violation
};

std::string Subject(const char* caption, int32_t hz, int channel)
{
    return caption + FormatMhzUnit(hz) + ") for Channel " + DecimalText(channel);
}

// Corrected values are computed in 64 bits, because a sum near the top of the 32-bit range could
// overflow; a double holds them exactly on the way to StoreWhole.
void StoreHz(int64_t hz, int32_t& field)
{
    StoreWhole(static_cast<double>(hz), field);
}

class ChannelCheck {
public:
    ChannelCheck(ConfigRecord& record, bool report) : record_(record), report_(report) {}

    int16_t Run()
    {
        const EepromParmsRecord& unit = record_.Eeprom;
        Direction rx{kRxCaption, {}, 0};
        Direction tx{kTxCaption, {}, 0};
        // The unit's own limits count only when both are set, and then serve both directions.
        // Otherwise the low and high points of the band edge table give separate limits for
        // receive and transmit; if either point is missing, the limits stay unknown and the range
        // check passes every frequency.
        if (unit.MinFrequency != 0 && unit.MaxFrequency != 0) {
            rx.limits = tx.limits = {true, unit.MinFrequency, unit.MaxFrequency};
        } else {
            const RangePoint* low = RangeTableEntry(BandEdgeTable(), unit.RadioType, unit.RadioRange, 0);
            const RangePoint* high = RangeTableEntry(BandEdgeTable(), unit.RadioType, unit.RadioRange, 2);
            if (low != nullptr && high != nullptr) {
                rx.limits = {true, low->RxHz, high->RxHz};
                tx.limits = {true, low->TxHz, high->TxHz};
            }
        }

        for (int c = 0; c < kChannelCount; ++c) {
            ChannelRecord& channel = record_.Flash.Channel[c];
            // The third channel has c = 2, so its receive code is 10 and its transmit code 2,
            // while messages call it channel 3.
            rx.code = static_cast<int16_t>(c + 8);
            tx.code = static_cast<int16_t>(c);
            // Both checks judge these copies, not the field a correction may already have changed.
            // A frequency that was outside the limits from the start therefore ends at the limit,
            // even if the restricted-band step moved it before.
            const int32_t rxHz = channel.RxFrequency;
            const int32_t txHz = channel.TxFrequency;
            CheckRestrictedBands(rx, rxHz, c + 1, channel.RxFrequency);
            if (!CheckRange(rx, rxHz, c + 1, channel.RxFrequency)) break;
            CheckRestrictedBands(tx, txHz, c + 1, channel.TxFrequency);
            if (!CheckRange(tx, txHz, c + 1, channel.TxFrequency)) break;
        }

        // This also runs after a break above, so raster messages for all channels can follow a
        // range violation.
        CheckRaster();
        return result_;
    }

private:
    void Show(const std::string& text, MessageIcon icon, const char* title)
    {
        ShowMessage(text, icon, MessageButtons::Ok, title);
    }

    void FirstViolation(int16_t code)
    {
        // Keeps the earliest code; CheckRange sets result_ directly instead, so its code replaces
        // an earlier one.
        if (result_ == -1) result_ = code;
    }

    // Every band that holds the frequency as it stood at the start of the
    // channel's turn is shown, or corrected to just above or below the band.
    void CheckRestrictedBands(const Direction& d, int32_t hz, int channel, int32_t& field)
    {
        for (const RestrictedBand& band : RestrictedBands) {
            // Both band edges belong to the band.
            if (hz < band.LowHz || hz > band.HighHz) continue;
            if (report_) {
                Show(Subject(d.caption, hz, channel) + " is in a Restricted Frequency Band (" +
                         FormatMhz(band.LowHz) + " - " + FormatMhzUnit(band.HighHz) + ").",
                     MessageIcon::Critical, kInvalidTitle);
                FirstViolation(d.code);
            } else {
                // The place above the band is preferred, and the one below is taken when the first
                // lies outside known limits. With a band of 1000 to 2000 Hz and a margin of 100,
                // 1500 becomes 2100, or 900 if the high limit is 2050. This correction leaves
                // result_ alone.
                const int64_t above = static_cast<int64_t>(band.HighHz) + band.MarginHz;
                const bool aboveFits = !d.limits.known || (above >= d.limits.low && above <= d.limits.high);
                StoreHz(aboveFits ? above : static_cast<int64_t>(band.LowHz) - band.MarginHz, field);
            }
        }
    }

    // False when report mode leaves the channel loop.
    bool CheckRange(const Direction& d, int32_t hz, int channel, int32_t& field)
    {
        if (!d.limits.known) return true;
        const bool tooLow = hz < d.limits.low;
        if (!tooLow && hz <= d.limits.high) return true;
        if (report_) {
            Show(Subject(d.caption, hz, channel) + (tooLow ? " is out of Working Range (too LOW)!"
                                                   : " is out of Working Range (too HIGH)!"),
                 MessageIcon::Critical, kRangeTitle);
            result_ = d.code;
            return false;
        }
        // The frequency is clamped to the limit it passed, and returning true lets the remaining
        // channels be corrected too.
        field = tooLow ? d.limits.low : d.limits.high;
        result_ = 0;
        return true;
    }

    void CheckRaster()
    {
        const int32_t type = record_.Eeprom.RadioType;
        // Boards other than types 0 and 1 have no raster here and are not checked.
        if (type != 0 && type != 1) return;
        const int32_t raster = type == 0 ? 6250 : 2500;
        const char* spacing =
            type == 0 ? " is NOT on a 6.25 kHz Channel Spacing." : " is NOT on a 2.50 kHZ Channel Spacing.";
        for (int c = 0; c < kChannelCount; ++c) {
            ChannelRecord& channel = record_.Flash.Channel[c];
            CheckRasterOf(kRxCaption, static_cast<int16_t>(c + 8), channel.RxFrequency, c + 1, raster, spacing);
            CheckRasterOf(kTxCaption, static_cast<int16_t>(c), channel.TxFrequency, c + 1, raster, spacing);
        }
    }

    void CheckRasterOf(const char* caption, int16_t code, int32_t& field, int channel, int32_t raster,
                       const char* spacing)
    {
        // The remainder of a negative number is negative in C++, so the raster is added and the
        // remainder taken again to get 0 .. raster - 1. With a raster of 6250, 450003000 is 3000
        // off and is corrected down to 450000000.
        const int32_t offRaster = ((field % raster) + raster) % raster; // the distance down to the raster
        if (offRaster == 0) return;
        if (report_) {
            Show(Subject(caption, field, channel) + spacing, MessageIcon::None, kInvalidTitle);
            FirstViolation(code);
        } else {
            StoreHz(static_cast<int64_t>(field) - offRaster, field);
            result_ = 0;
        }
    }

    ConfigRecord& record_;
    const bool report_;
    int16_t result_ = -1;
};

} // namespace

int16_t ValidateChannelFreqs(ConfigRecord& record, bool report)
{
    // Each call uses a fresh checker, so no result carries over from an earlier check.
    return ChannelCheck(record, report).Run();
}

void DefaultChannelFreqs(ConfigRecord&)
{
}

} // namespace zelt
