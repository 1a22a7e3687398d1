/*
 * Answers what each number kind starts with and how its properties are to be written, from one
 * table with a row per kind. SetNumTypeDefaults copies a row into the settings, so NumType has to
 * be set before it is called. The value type and value pattern functions come in pairs that suit
 * the kind and pattern arguments of RewriteInKind. For address kinds the pattern follows from
 * MaxLength, so a new MaxLength changes it. A kind outside the table keeps its settings and is
 * treated as DecimalByte with the pattern "0".
 */
#include "valtrix/numbertypes.h"

#include <array>

namespace zelt {

namespace {

// Negative, so it cannot match an index of the table. ValueType replaces it before a caller sees
// it.
constexpr int16_t kOwn = -1; // a value rule's kind: the box's own kind

// One kind's defaults and value rules. A "." in a format stands for the
// locale's decimal separator.
struct KindRow {
    int16_t maxLength;
    // Doubles as the starting text of the box, except for RadioFrequency.
    const char* format;
    double min, max;
    // In the order UpDn, PageUpDn, CtrlUpDn, CtrlPageUpDn; 0 where the kind has no default for
    // that step.
    double steps[4];
    // Kept apart because a step can need another kind than a limit: the -128..127 row reads its
    // limits in its own signed kind but its steps as DecimalInteger.
    int16_t limitType, stepType;
    const char* limitPattern; // nullptr: the box's NumFormat
};

// The largest unsigned 32-bit value; a double holds it exactly.
constexpr double kLong = 4294967295.0;

// Indexed by NumType; IPAddress and MACAddress patterns are built from the group count.
constexpr std::array<KindRow, kNumTypeCount> kKinds = {{
    {3, "0", 0, 255, {1, 10, 0, 0}, kOwn, DecimalInteger, "0"},
    {4, "0", -128, 127, {1, 10, 0, 0}, kOwn, DecimalInteger, "0"},
    {2, "00", 0, 255, {1, 16, 0, 0}, kOwn, kOwn, "00"},
    {5, "0", 0, 65535, {1, 10, 100, 1000}, kOwn, kOwn, "0"},
    {6, "0", -32768, 32767, {1, 10, 100, 1000}, kOwn, DecimalInteger, "0"},
    {4, "0000", 0, 65535, {1, 16, 256, 4096}, kOwn, kOwn, "0000"},
    {10, "0", 0, kLong, {1, 10, 100, 1000}, kOwn, kOwn, "0"},
    {11, "0", -2147483648.0, 2147483647.0, {1, 10, 100, 1000}, kOwn, DecimalLong, "0"},
    {8, "00000000", 0, kLong, {1, 16, 256, 4096}, kOwn, kOwn, "00000000"},
    {10, "0.000000", 100, 999, {0.01, 0.1, 1, 10}, kOwn, kOwn, nullptr},
    {10, "0", 0, kLong, {1, 10, 100, 1000}, kOwn, DecimalInteger, "0"},
    {11, "0", -2147483648.0, 2147483647.0, {1, 10, 100, 1000}, kOwn, DecimalInteger, "0"},
    {32, "0.00", 0, kLong, {0.01, 0.1, 1, 10}, kOwn, kOwn, nullptr},
    {33, "0.00", -kLong, kLong, {0.01, 0.1, 1, 10}, kOwn, UserFloat, nullptr},
    {256, "a", 32, 126, {0, 0, 0, 0}, DecimalByte, DecimalInteger, "0"},
    {8, "P", 0, kLong, {1, 16, 256, 4096}, HexLong, HexLong, "00000000"},
    {15, "0.0.0.0", 0, kLong, {1, 256, 65536, 16777216}, kOwn, kOwn, nullptr},
    {17, "00:00:00:00:00:00", 0, 281474976710655.0, {1, 256, 65536, 16777216}, kOwn, kOwn, nullptr},
}};

// The one bounds check for table access by an arbitrary kind. Callers have to handle nullptr,
// which stands for an unknown kind.
const KindRow* RowOf(int16_t kind)
{
    return kind >= 0 && kind < kNumTypeCount ? &kKinds[static_cast<size_t>(kind)] : nullptr;
}

// The opposite of NumFormatPattern: with the separator ",", "0.00" is stored as "0,00".
std::string Localised(const char* format, const LocaleStrings& locale)
{
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (*p == '.') out += locale.LocaleDecimalSeparator;
        else out += *p;
    }
    return out;
}

// "0" and n - 1 further groups, each a separator and the group's zeros.
std::string AddressPattern(int groups, const std::string& separator, const char* group)
{
    std::string out = group;
    for (int i = 1; i < groups; ++i) out += separator + group;
    return out;
}

// The pattern of an address kind's property values; false for the other kinds.
bool AddressKindPattern(const NumberSettings& settings, const LocaleStrings& locale, std::string& pattern)
{
    // Built from the group count rather than taken from NumFormat: an IPAddress box with MaxLength
    // 7 has 2 groups and gets two "0" groups joined by the separator.
    if (settings.NumType == IPAddress) {
        pattern = AddressPattern(AddressGroupCount(settings), locale.LocaleDecimalSeparator, "0");
        return true;
    }
    if (settings.NumType == MACAddress) {
        pattern = AddressPattern(AddressGroupCount(settings), ":", "00");
        return true;
    }
    return false;
}

// The member pointer selects limitType or stepType, so both share the lookup, the fallback for an
// unknown kind and the handling of kOwn.
int16_t ValueType(const NumberSettings& settings, int16_t KindRow::*rule)
{
    const KindRow* row = RowOf(settings.NumType);
    if (row == nullptr) return DecimalByte;
    return row->*rule == kOwn ? settings.NumType : row->*rule;
}

} // namespace

// Overwrites the length, format, limits, text and steps together, so custom values must be set
// afterwards. An unknown kind leaves the settings untouched.
void SetNumTypeDefaults(NumberSettings& settings, const LocaleStrings& locale)
{
    const KindRow* row = RowOf(settings.NumType);
    if (row == nullptr) return;
    settings.MaxLength = row->maxLength;
    settings.NumFormat = Localised(row->format, locale);
    settings.NumMin = row->min;
    settings.NumMax = row->max;
    // The RadioFrequency format would read as 0, which is below that kind's minimum of 100, so its
    // text starts at the minimum instead.
    settings.Text = settings.NumType == RadioFrequency ? Localised("100.000000", locale) : settings.NumFormat;
    settings.NumIncUpDn = row->steps[0];
    settings.NumIncPageUpDn = row->steps[1];
    settings.NumIncCtrlUpDn = row->steps[2];
    settings.NumIncCtrlPageUpDn = row->steps[3];
}

// Relies on the kinds from DecimalByte to HexLong being consecutive. LimitsSettable tests the same
// bounds and is true exactly where this returns false, so the two must change together. On false,
// low and high are not written.
bool FixedRange(int16_t kind, double& low, double& high)
{
    if (kind < DecimalByte || kind > HexLong) return false;
    low = kKinds[static_cast<size_t>(kind)].min;
    high = kKinds[static_cast<size_t>(kind)].max;
    return true;
}

int16_t AddressGroupCount(const NumberSettings& settings)
{
    // One group, and one more for each further group's digits and separator
    // that fit: three digits and a separator per octet, two and a colon per byte.
    const int length = settings.MaxLength;
    // Integer division does the counting: MaxLength 15 gives 1 + 15 / 4 = 4 octets, and 17 below
    // gives 1 + 17 / 3 = 6 bytes. No upper cap is applied here; the address conversions limit the
    // count to 4 and 6 themselves.
    if (settings.NumType == IPAddress) return static_cast<int16_t>(length > 3 ? 1 + length / 4 : 1);
    if (settings.NumType == MACAddress) return static_cast<int16_t>(length > 2 ? 1 + length / 3 : 1);
    return 0;
}

int16_t NumFormatValueType(const NumberSettings& settings)
{
    return RowOf(settings.NumType) ? settings.NumType : int16_t{DecimalByte};
}

// The address test comes first, so an address box's stored NumFormat is not consulted.
std::string NumFormatValuePattern(const NumberSettings& settings, const LocaleStrings& locale)
{
    std::string pattern;
    if (AddressKindPattern(settings, locale, pattern)) return pattern;
    return RowOf(settings.NumType) ? settings.NumFormat : "0";
}

int16_t LimitValueType(const NumberSettings& settings)
{
    return ValueType(settings, &KindRow::limitType);
}

std::string LimitValuePattern(const NumberSettings& settings, const LocaleStrings& locale)
{
    std::string pattern;
    if (AddressKindPattern(settings, locale, pattern)) return pattern;
    const KindRow* row = RowOf(settings.NumType);
    if (row == nullptr) return "0";
    // Rows without a fixed pattern follow the box's own format, so their limits are rounded to the
    // decimals that the box shows.
    return row->limitPattern ? row->limitPattern : settings.NumFormat;
}

// The length is a plain whole number whatever the box holds, so the kind matters just for telling
// known from unknown.
int16_t MaxLengthValueType(const NumberSettings& settings)
{
    return RowOf(settings.NumType) ? DecimalInteger : DecimalByte;
}

std::string MaxLengthValuePattern(const NumberSettings&)
{
    return "0";
}

// A signed kind whose row names an unsigned one here has its steps written without a sign; the
// SignedUserFloat row names UserFloat, which keeps the decimals.
int16_t StepValueType(const NumberSettings& settings)
{
    return ValueType(settings, &KindRow::stepType);
}

// Steps share the pattern of the limits and so get the same decimals; the kind can still differ
// through StepValueType.
std::string StepValuePattern(const NumberSettings& settings, const LocaleStrings& locale)
{
    return LimitValuePattern(settings, locale);
}

bool LimitsSettable(const NumberSettings& settings)
{
    return settings.NumType < DecimalByte || settings.NumType > HexLong;
}

// An ASCII box holds characters rather than a number to count up, and the defaults of its steps
// are 0.
bool StepsSettable(const NumberSettings& settings)
{
    return settings.NumType != ASCII;
}

} // namespace zelt
