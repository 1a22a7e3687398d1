// One modem's configuration: the contents of its EEPROM and its named
// parameters as typed fields. Records are plain values: assignment copies
// every field, texts included.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zelt {

// Arrays indexed by point: 0 = low, 1 = mid, 2 = high.
inline constexpr int kPointCount = 3;
// Arrays indexed by rate: 0 = 4800, 1 = 9600, 2 = 19200 2FSK, 3 = 19200 4FSK,
// 4 = 38400 4FSK; element 5 takes part in nothing.
inline constexpr int kRateCount = 6;
inline constexpr int kUsedRateCount = 5;
inline constexpr int kChannelCount = 8;
inline constexpr int kRssiTableSize = 64;

// The EEPROM part, decoded from the unit's 384-byte image.
struct EepromParmsRecord {
    std::string SerialNumber;
    int32_t FactoryWord1 = 0;
    int32_t FactoryWord2 = 0;
    int32_t FactoryWord3 = 0;
    int32_t RadioType = 0;  // 0 = UHF board (7204), 1 = VHF board (7214)
    int32_t RadioRange = 0; // 0..9
    int16_t EepromMapRevision = 0;
    int16_t BoardRevision = 0;
    int16_t SynthesizerType = 0;
    int16_t OvervoltageSet = 0;
    std::array<int32_t, kPointCount> RxFrequency{}; // Hz
    std::array<int32_t, kPointCount> TxFrequency{}; // Hz
    int32_t MinFrequency = 0; // Hz
    int32_t MaxFrequency = 0; // Hz
    std::array<int16_t, 4> HundredsSettings{};
    std::array<int16_t, kPointCount> FrontEndAdj{};
    std::array<int16_t, kPointCount> ModAdj{};
    std::array<int16_t, kPointCount> PowerAdj{};
    std::array<int16_t, kPointCount> DeviationAdj{};
    std::array<int32_t, kPointCount> DeviationFreq{};
    bool RssiTableValid = false;
    bool RssiTempTableValid = false;
    int32_t RssiTableId = 0;
    std::array<int16_t, kRssiTableSize> RssiLookup{};
    int32_t RssiTempTableId = 0;
    std::array<int16_t, kRssiTableSize> RssiTempTable{};

    bool operator==(const EepromParmsRecord&) const = default;
};

// One of the eight channels.
struct ChannelRecord {
    int32_t TxFrequency = 0; // Hz
    int32_t RxFrequency = 0; // Hz
    int16_t PowerAdjust = 0;

    bool operator==(const ChannelRecord&) const = default;
};

// The named parameters (the modem parameter each field mirrors is in the comment).
struct FlashConfigRecord {
    bool RfChecksumOk = false;          // RF_CHECKSUM_OK
    std::string ParamVersion;           // PARAM_VERS
    std::string DateLastConfigured;     // DATE_LAST_CONFIGURED
    int16_t RssiOnThreshold = 0;        // CARRIER_DET_THRESHOLD
    int16_t RssiOffThreshold = 0;       // CARRIER_LOST_THRESHOLD
    int16_t DataBits = 0;               // DATA_BITS
    int16_t DataNetworkType = 0;        // DATA_TYPE
    bool DynamicCdEnable = false;       // DYNAMIC_CD
    int16_t DynamicCarrierThreshold = 0; // DYNAMIC_CT
    std::string Dummy;                  // DUMMY
    float Esn = 0;                      // ESN
    bool ExtendedT1Enable = false;      // EXTENDED_T1
    bool ExtendedT2Enable = false;      // EXTENDED_T2
    std::array<int16_t, kRateCount> T1Time{};         // T1_TIMEOUT_NORM0..4
    std::array<int16_t, kRateCount> ExtendedT1Time{}; // T1_TIMEOUT_EXT0..4
    std::array<int16_t, kRateCount> T2Time{};         // T2_TIMEOUT_NORM0..4
    std::array<int16_t, kRateCount> ExtendedT2Time{}; // T2_TIMEOUT_EXT0..4
    bool InvertData = false;            // INV_DATA
    uint32_t LongId = 0;                // LONG_ID: the whole unit ID range 0..4294967295
    bool OnlineDiagsEnable = false;     // ONLINE_DIAGS
    int32_t Parity = 0;                 // PARITY
    int16_t RadioRange = 0;             // RADIO_RANGE
    int16_t RadioType = 0;              // RADIO_TYPE
    int32_t RadioRate = 0;              // RADIO_RATE
    bool RawDiagsOnly = false;          // RAW_DIAGS_ONLY
    int16_t RfChannel = 0;              // RF_CHANNEL
    std::array<ChannelRecord, kChannelCount> Channel{}; // TX_FREQn, RX_FREQn, TX_PWR_SETTING_n
    int16_t StopBits = 0;               // STOP_BITS
    bool TwoStopBits = false;           // StopBits is 2
    int16_t DoxMode = 0;                // TX_ACTIVATION
    int16_t DoxHysteresis = 0;          // DOX_HYSTERESIS
    int16_t LooseRs232 = 0;             // LOOSE_RS232
    int16_t PttWatchdogTime = 0;        // TX_DURATION
    bool PttWatchdogEnable = false;     // true exactly when TX_INDEFINITE is 0
    int16_t TxDutyCycle = 0;            // user parameter file only
    int32_t TxQuietTime = 0;            // TX_QUIET_TIME
    bool TxProhibited = false;          // TX_PROHIBITED
    int16_t TxWarpOffset = 0;           // TX_WARP_OFFSET
    bool UseAutoDeviation = false;      // USE_AUTODEV
    std::string Comment;                // COMMENT
    std::array<int32_t, kRateCount> CustomDeviation{};  // CUSTOM_DEV0..4
    std::array<int32_t, kRateCount> DefaultDeviation{}; // DEFAULT_DEV0..4

    bool operator==(const FlashConfigRecord&) const = default;
};

struct ConfigRecord {
    EepromParmsRecord Eeprom;
    FlashConfigRecord Flash;

    bool operator==(const ConfigRecord&) const = default;
};

// The configuration the technician works on, and the EEPROM contents of the
// unit on the primary port as last read.
extern ConfigRecord UserParms;
extern ConfigRecord UnitParms;

} // namespace zelt
