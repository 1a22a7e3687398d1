// The number kinds of a Valtrix box, the record of its number settings, the
// defaults of each kind and the rules for the kind and pattern in which each
// number property's own value is written.
#pragma once

#include <cstdint>
#include <string>

namespace zelt {

// The kinds 0 to 15 are the ones published to scripting hosts; IPAddress and
// MACAddress are accepted by NumType all the same. Any other NumType value is
// kept as given and treated like UserDecimal (typed like DecimalByte).
enum NumTypeConstants : int16_t {
    DecimalByte = 0,
    SignedDecimalByte = 1,
    HexByte = 2,
    DecimalInteger = 3,
    SignedDecimalInteger = 4,
    HexInteger = 5,
    DecimalLong = 6,
    SignedDecimalLong = 7,
    HexLong = 8,
    RadioFrequency = 9,
    UserDecimal = 10,
    SignedUserDecimal = 11,
    UserFloat = 12,
    SignedUserFloat = 13,
    ASCII = 14,
    AlphaAddress = 15,
    IPAddress = 16,
    MACAddress = 17,
};

inline constexpr int kNumTypeCount = 18;

// The decimal separator and negative sign that every routine of the number
// engine works with: the library's two locale strings at the time of the call.
struct LocaleStrings {
    std::string LocaleDecimalSeparator = ".";
    std::string LocaleNegativeSign = "-";
};

// The number properties of one box. A new box starts as UserDecimal, pattern
// "0", range 0..100, no length limit and no steps.
struct NumberSettings {
    int16_t NumType = UserDecimal;
    std::string NumFormat = "0";  // display pattern, written with the locale's decimal separator
    double NumMin = 0;
    double NumMax = 100;
    int16_t MaxLength = 0;        // 0: no limit
    std::string Text;             // the box's default text
    double NumIncUpDn = 0;        // step of Up/Down; 0: the keys do nothing
    double NumIncPageUpDn = 0;
    double NumIncCtrlUpDn = 0;
    double NumIncCtrlPageUpDn = 0;
};

// Writes the defaults of the record's NumType into every other field; a kind
// outside 0..17 leaves the record as it is.
void SetNumTypeDefaults(NumberSettings& settings, const LocaleStrings& locale);

// The fixed range of the kinds DecimalByte to HexLong (their defaults), which
// holds whatever NumMin and NumMax say; false for the other kinds.
bool FixedRange(int16_t kind, double& low, double& high);

// How many address groups MaxLength leaves room for: octets of an IPAddress,
// byte pairs of a MACAddress; 0 for every other kind.
int16_t AddressGroupCount(const NumberSettings& settings);

// The kind and pattern in which a new value of a number property is written
// and read back, and whether the property may be
// changed at all for the box's kind.
int16_t NumFormatValueType(const NumberSettings& settings);
std::string NumFormatValuePattern(const NumberSettings& settings, const LocaleStrings& locale);
int16_t LimitValueType(const NumberSettings& settings);
std::string LimitValuePattern(const NumberSettings& settings, const LocaleStrings& locale);
int16_t MaxLengthValueType(const NumberSettings& settings);
std::string MaxLengthValuePattern(const NumberSettings& settings);
int16_t StepValueType(const NumberSettings& settings);
std::string StepValuePattern(const NumberSettings& settings, const LocaleStrings& locale);
bool LimitsSettable(const NumberSettings& settings);  // NumMin, NumMax and MaxLength
bool StepsSettable(const NumberSettings& settings);   // the four step sizes

} // namespace zelt
