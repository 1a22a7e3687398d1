#include "valtrix/numberkeys.h"

#include "core/corehelpers.h"
#include "valtrix/charcodes.h"
#include "valtrix/numbertext.h"

#include <cmath>

namespace zelt {

namespace {

constexpr int16_t kEnter = 13;
constexpr int16_t kBackspace = 8;
constexpr int16_t kTab = 9;

bool InCodeRange(int code, const NumberSettings& settings)
{
    return code >= std::nearbyint(settings.NumMin) && code <= std::nearbyint(settings.NumMax);
}

// One key judged against the box; built once per call.
struct KeyContext {
    const TextBoxView& box;
    const NumberSettings& settings;
    int key;          // the typed code in upper case
    int selectionEnd; // SelStart + SelLength
    SeparatorInfo info;

    // Whether the selection covers the character at a 1-based position.
    bool Covers(int position) const { return position > 0 && box.SelStart < position && position <= selectionEnd; }

    int CharAt(int position) const // 1-based; -1 outside the text
    {
        if (position < 1 || static_cast<size_t>(position) > box.Text.size()) return -1;
        return static_cast<unsigned char>(box.Text[static_cast<size_t>(position - 1)]);
    }

    // Rule S: a negative sign only at the start, and only one, unless it
    // replaces a selection that begins at the start.
    bool SignAccepted(int sign) const
    {
        return sign >= 0 && key == sign && box.SelStart == 0 && (info.NegativeCount == 0 || box.SelLength > 0);
    }

    // Rule D: one decimal separator, anywhere; a typed one may replace the
    // first one when the selection covers it.
    bool SeparatorAccepted(int separator) const
    {
        return separator >= 0 && key == separator && (info.DecimalCount == 0 || Covers(info.DecimalPos[0]));
    }

    // Rule G: a group separator (or a blank standing for one) after the first
    // character, while groups are left or the selection takes one away, never
    // next to another separator.
    bool GroupSeparatorAccepted(int separator, int count, const int* positions) const
    {
        if (separator < 0 || (key != separator && key != ' ') || box.SelStart == 0) return false;
        const int groups = AddressGroupCount(settings);
        bool room = count < groups - 1;
        for (int i = 0; i < count && !room; ++i) room = Covers(positions[i]);
        if (!room) return false;
        return CharAt(box.SelStart) != separator && CharAt(box.SelStart + 1) != separator;
    }
};

// Rule A: the case that NumFormat asks for, within NumMin..NumMax.
int16_t AsciiKey(int16_t keyCode, const NumberSettings& settings)
{
    int code = keyCode;
    if (!settings.NumFormat.empty()) {
        code = valtrix::IsUpperChar(settings.NumFormat) ? ToUpperCode(keyCode) : ToLowerCode(keyCode);
    }
    return InCodeRange(code, settings) ? static_cast<int16_t>(code) : 0;
}

} // namespace

int ToUpperCode(int code)
{
    if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7)) return code - 32;
    return code;
}

int ToLowerCode(int code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7)) return code + 32;
    return code;
}

int16_t FilterNumberKey(const TextBoxView& box, int16_t keyCode, const NumberSettings& settings,
                        const LocaleStrings& locale)
{
    if (keyCode == kEnter || keyCode == kBackspace || keyCode == kTab) return keyCode;
    if (settings.NumType == ASCII) return AsciiKey(keyCode, settings);

    const KeyContext k{box, settings, ToUpperCode(keyCode), box.SelStart + box.SelLength,
                       AnalyseSeparators(box.Text, locale)};
    const int separator = FirstCode(locale.LocaleDecimalSeparator);
    const int sign = FirstCode(locale.LocaleNegativeSign);
    const bool digit = IsDigitCode(k.key);
    bool accepted = false;

    switch (settings.NumType) {
    case SignedDecimalByte:
    case SignedDecimalInteger:
    case SignedDecimalLong:
    case SignedUserDecimal:
        accepted = digit || k.SignAccepted(sign);
        break;
    case HexByte:
    case HexInteger:
    case HexLong:
        accepted = IsHexDigitCode(k.key);
        break;
    case RadioFrequency:
    case UserFloat:
        accepted = digit || k.SeparatorAccepted(separator);
        break;
    case SignedUserFloat:
        accepted = digit || k.SeparatorAccepted(separator) || k.SignAccepted(sign);
        break;
    case AlphaAddress:
        accepted = k.key >= 'A' && k.key <= 'P';
        break;
    case IPAddress:
        if (k.GroupSeparatorAccepted(separator, k.info.DecimalCount, k.info.DecimalPos.data())) {
            return static_cast<int16_t>(separator);
        }
        accepted = digit;
        break;
    case MACAddress:
        if (k.GroupSeparatorAccepted(':', k.info.ColonCount, k.info.ColonPos.data())) return ':';
        accepted = IsHexDigitCode(k.key);
        break;
    default: // the unsigned decimal kinds and any unknown kind
        accepted = digit;
        break;
    }
    return accepted ? static_cast<int16_t>(k.key) : 0;
}

} // namespace zelt
