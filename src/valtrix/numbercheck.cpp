/*
 * Brings the text of a number box into the form and range of its number kind, and steps its value
 * up or down. CheckNumberText keeps the leading part that fits the kind. FormatNumberText compares
 * the value of the text with the range, picks the checked part or a limit, reads that back and
 * writes it anew. StepNumberText goes from text to value, through AddNumberStep, and back to text.
 * Nothing is stored here: settings and locale strings come with each call.
 */
#include "valtrix/numbercheck.h"

#include "core/corehelpers.h"
#include "valtrix/charcodes.h"
#include "valtrix/numberkeys.h"
#include "valtrix/numbertext.h"

#include <cmath>

namespace zelt {

namespace {

// The leading run of characters that pass the test, after the case change.
template <typename Allowed>
std::string LeadingRun(std::string_view text, bool upperCase, Allowed allowed)
{
    // The run ends at the first character that fails, even if later ones would pass: "12a3" keeps
    // "12". With the case change, "fg" as hex keeps "F".
    std::string kept;
    for (char raw : text) {
        const int c = upperCase ? ToUpperCode(static_cast<unsigned char>(raw)) : static_cast<unsigned char>(raw);
        if (!allowed(c)) break;
        kept += static_cast<char>(c);
    }
    return kept;
}

std::string CheckedPart(std::string_view text, const NumberSettings& settings, const LocaleStrings& locale)
{
    const SeparatorInfo info = AnalyseSeparators(text, locale);
    // Only the first character of each locale string counts. An empty string gives -1, which no
    // character equals, so that mark is then not accepted.
    const int separator = FirstCode(locale.LocaleDecimalSeparator);
    const int sign = FirstCode(locale.LocaleNegativeSign);
    switch (settings.NumType) {
    case SignedDecimalByte:
    case SignedDecimalInteger:
    case SignedDecimalLong:
    case SignedUserDecimal:
        // A second sign rejects the whole text instead of cutting it there; the empty answer makes
        // CheckNumberText fall back to the minimum. A second decimal separator does the same for
        // the kinds with fractions.
        if (info.NegativeCount >= 2) return {};
        return LeadingRun(text, false, [&](int c) { return IsDigitCode(c) || c == sign; });
    case HexByte:
    case HexInteger:
    case HexLong:
        return LeadingRun(text, true, IsHexDigitCode);
    case RadioFrequency:
    case UserFloat:
        if (info.DecimalCount >= 2) return {};
        return LeadingRun(text, false, [&](int c) { return IsDigitCode(c) || c == separator; });
    case SignedUserFloat:
        if (info.DecimalCount >= 2 || info.NegativeCount >= 2) return {};
        return LeadingRun(text, false, [&](int c) { return IsDigitCode(c) || c == separator || c == sign; });
    case ASCII:
        return LeadingRun(text, false, [&](int c) {
            // For this kind the limits are character codes: the lowest and highest character
            // allowed.
            return c >= std::nearbyint(settings.NumMin) && c <= std::nearbyint(settings.NumMax);
        });
    case AlphaAddress:
        return LeadingRun(text, false, [](int c) { return c >= 'A' && c <= 'P'; });
    case IPAddress:
        return LeadingRun(text, false, [&](int c) { return IsDigitCode(c) || c == separator; });
    case MACAddress:
        return LeadingRun(text, true, [](int c) { return IsHexDigitCode(c) || c == ':'; });
    default: // the unsigned decimal kinds and any unknown kind
        return LeadingRun(text, false, IsDigitCode);
    }
}

// A text read back in the kind's way; a decimal text that does not read gives the fallback.
double ReadBack(const std::string& text, double fallback, const NumberSettings& settings,
                const LocaleStrings& locale)
{
    switch (settings.NumType) {
    case HexByte:
        return valtrix::HexByteValue(text);
    case HexInteger:
        return valtrix::HexWordValue(text);
    case HexLong:
    case AlphaAddress:
    case IPAddress:
    case MACAddress:
        return NumberTextToValue(text, settings, false, locale);
    default:
        ReadNumberText(text, locale, fallback);
        return fallback;
    }
}

// A limit as the text that takes the place of an out-of-range text.
std::string LimitText(double limit, bool upper, bool fixedRange, const NumberSettings& settings,
                      const LocaleStrings& locale)
{
    // These two kinds take fixed texts here, whatever limit is passed in.
    if (settings.NumType == HexByte) return upper ? "FF" : "0";
    if (settings.NumType == HexInteger) return upper ? "FFFF" : "0";
    if (fixedRange) return FormatWithPattern(limit, "0", locale);
    return ValueToNumberText(limit, settings, false, locale);
}

} // namespace

std::string CheckNumberText(std::string_view text, const NumberSettings& settings, const LocaleStrings& locale)
{
    // An empty text stays empty; the fallbacks below are only for a text of which nothing could be
    // kept.
    if (text.empty()) return {};
    std::string kept = CheckedPart(text, settings, locale);
    if (!kept.empty()) return kept;
    if (settings.NumType == ASCII) return NumFormatPattern(settings, locale);
    return ValueToNumberText(settings.NumMin, settings, false, locale);
}

// Leading blanks are dropped first. ASCII and HexLong are answered early and are not compared with
// the limits.
std::string FormatNumberText(std::string_view text, const NumberSettings& settings, const LocaleStrings& locale)
{
    const size_t first = text.find_first_not_of(' ');
    const std::string t(first == std::string_view::npos ? std::string_view() : text.substr(first));
    if (settings.NumType == ASCII) return t.empty() ? t : CheckNumberText(t, settings, locale);
    if (settings.NumType == HexLong) {
        return ValueToNumberText(valtrix::HexLongValue(CheckNumberText(t, settings, locale)), settings, false, locale);
    }

    double low = settings.NumMin;
    double high = settings.NumMax;
    const bool fixedRange = FixedRange(settings.NumType, low, high);
    const double v = NumberTextToValue(t, settings, false, locale);
    double result = 0;
    // The limit is turned into text and read back, so the result is the value that this text
    // stands for. With a range of 0 to 100, "250" becomes "100" and then 100.
    if (v > high) {
        result = ReadBack(LimitText(high, true, fixedRange, settings, locale), high, settings, locale);
    } else if (v < low) {
        result = ReadBack(LimitText(low, false, fixedRange, settings, locale), low, settings, locale);
    } else {
        // The checked part may read differently from the whole text (a pasted
        // "999x" reads as 0 but keeps 999): it is held to the range as well.
        result = ReadBack(CheckNumberText(t, settings, locale), v, settings, locale);
        if (result > high) result = high;
        else if (result < low) result = low;
    }
    return ValueToNumberText(result, settings, false, locale);
}

// A step of 1 or more first stops at a limit and wraps only from there. In 0 to 255 with step 10,
// 250 gives 260, the correction makes it -5, and the last test turns that into 255; from 255 the
// same step gives 0. Downwards, 3 with step -5 gives 0, and 0 gives 255. A step smaller than 1
// skips the correction and wraps as soon as it passes a limit.
double AddNumberStep(double value, double step, const NumberSettings& settings)
{
    double r = value + step;
    if (r > settings.NumMax && std::fabs(step) >= 1) {
        r = r + (settings.NumMin - settings.NumMax - step);
    } else if (r < settings.NumMin && std::fabs(step) >= 1) {
        r = r - (settings.NumMin - settings.NumMax + step);
    }
    if (r > settings.NumMax) r = settings.NumMin;
    else if (r < settings.NumMin) r = settings.NumMax;
    return r;
}

std::string StepNumberText(std::string_view text, const NumberSettings& settings, double step,
                           const LocaleStrings& locale)
{
    NumberSettings limits = settings;
    // Addresses in letters wrap over the whole unsigned 32-bit range, not at the limits in the
    // settings: one step up from 4294967295 gives 0. Reading and writing the text still use the
    // caller's settings.
    if (settings.NumType == AlphaAddress) {
        limits.NumMin = 0;
        limits.NumMax = 4294967295.0;
    }
    const double value = AddNumberStep(NumberTextToValue(text, settings, false, locale), step, limits);
    return ValueToNumberText(value, settings, false, locale);
}

} // namespace zelt
