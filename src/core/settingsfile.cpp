/*
 * Turns typed values into locale-form text and back, and moves that text in and out of INI-style
 * files through the profile functions. Going out, IniValue::ToText formats numbers by way of
 * PlainDecimal and Localise. Coming in, the text found, or else the default's text, passes through
 * FinishValueText before a ConvertTo function parses it. ReadIniField joins both ways by offering
 * the field's present value as the default.
 */
#include "core/settingsfile.h"

#include "core/appfolders.h"
#include "core/appmodes.h"
#include "core/corehelpers.h"
#include "core/textutil.h"
#include "core/localeinfo.h"
#include "core/messageservice.h"
#include "core/numtext.h"
#include "core/profile.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zelt {

namespace {

// Lays out a shortest round-trip text ("1.5e-07", "-2e+20") in plain decimal form.
std::string PlainDecimal(const char* begin, const char* end)
{
    // The sign is set aside, the exponent is cut off and added to the point's position, and the
    // point is then put back among the bare digits.
    std::string s(begin, end);
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.erase(0, 1);
    }
    int exponent = 0;
    const size_t e = s.find('e');
    if (e != std::string::npos) {
        // from_chars takes a minus sign but not a plus, so a "+" is stepped over.
        std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
        s.erase(e);
    }
    std::string digits;
    // Without a point the number ends after its last digit: "2e+20" starts with the point at 1.
    int pointAt = static_cast<int>(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '.') {
            pointAt = static_cast<int>(i);
        } else {
            digits += s[i];
        }
    }
    // "1.5e-07" has digits "15" and its point at 1, which moves to -6, so six zeros go in front:
    // 0.00000015.
    pointAt += exponent;
    std::string out;
    if (pointAt <= 0) {
        out = "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
        // "2e+20" has its point at 21 and one digit, so 20 zeros follow.
        out = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0');
    } else {
        // "1.25e+01" has its point at 2 in "125", which gives 12.5.
        out = digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
    }
    // Strip zeros that add nothing after the point, and leading zeros before it.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // The last character and a zero right before the point stay, so "0" and "0.5" come through
    // whole.
    size_t lead = 0;
    while (lead + 1 < out.size() && out[lead] == '0' && out[lead + 1] != '.') ++lead;
    out.erase(0, lead);
    // Negative zero is written as plain "0".
    if (out == "0") negative = false;
    return negative ? "-" + out : out;
}

std::string Localise(std::string plain)
{
    // The locale's marks go into a new string, so an inserted mark is not scanned and replaced
    // again.
    std::string out;
    for (char c : plain) {
        if (c == '-') {
            out += LocaleNegativeSign;
        } else if (c == '.') {
            out += LocaleDecimalSeparator;
        } else {
            out += c;
        }
    }
    return out;
}

// The value keeps its own type down to to_chars: 0.1f gives "0.1", while widened to double first
// it would give "0.10000000149011612".
template <typename Float>
std::string FormatFloat(Float value)
{
    if (!std::isfinite(value)) return {};
    char buffer[128];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return {};
    return Localise(PlainDecimal(buffer, end));
}

bool ToWhole(std::string_view text, double low, double high, double& whole)
{
    double v = 0;
    if (!LocaleTextToDouble(text, v)) return false;
    // Rounding comes before the range check: for int16_t, 32767.4 becomes 32767 and fits, while
    // 32767.6 becomes 32768 and is refused.
    v = std::nearbyint(v);
    if (v < low || v > high) return false;
    whole = v;
    return true;
}

} // namespace

std::string FormatLocaleDouble(double value) { return FormatFloat(value); }
std::string FormatLocaleSingle(float value) { return FormatFloat(value); }

std::string FormatLocaleInteger(int64_t value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Localise(std::string(buffer, end));
}

bool IniValue::ToText(std::string& text) const
{
    struct Visitor {
        std::string& out;
        bool operator()(int16_t v) const { out = FormatLocaleInteger(v); return true; }
        bool operator()(int32_t v) const { out = FormatLocaleInteger(v); return true; }
        // A value that is not finite leaves the text empty and answers false, so WriteIniValue
        // returns before it reaches the file.
        bool operator()(float v) const { out = FormatLocaleSingle(v); return std::isfinite(v); }
        bool operator()(double v) const { out = FormatLocaleDouble(v); return std::isfinite(v); }
        bool operator()(bool v) const { out = v ? "True" : "False"; return true; }
        bool operator()(const std::string& v) const { out = v; return true; }
    };
    return std::visit(Visitor{text}, value_);
}

std::string GetIniFileName()
{
    std::string name = ProgramFileName();
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "tool.v2.exe" becomes "tool.v2.ini". A dot in first place does
    // not count as one, so ".tool" becomes ".tool.ini".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    name += ".ini";
    if (ProductionMode && !EngineerMode) return name;
    return ProgramFolder() + "/" + name;
}

namespace {

// What a read makes of a key's text, found or default: cut at a NUL, numbers
// in the locale's form.
void FinishValueText(std::string& text, bool number)
{
    // Without a NUL, find gives npos, and erase would throw for a position beyond the end; the
    // minimum makes it the text's size, which removes nothing.
    text.erase(std::min(text.find('\0'), text.size()));
    if (number) text = LocaliseNumberText(text);
}

} // namespace

std::string GetIniValue(const std::string& fileName, std::string_view section, std::string_view key,
                        const IniValue& defaultValue)
{
    std::string text;
    // The default's text is made only when it is used.
    if (!FindProfileString(section, key, fileName, text)) {
        std::string defaultText;
        defaultValue.ToText(defaultText);
        // The default is held to kProfileValueLimit characters, then finished below just like a
        // text that was found.
        text = defaultText.substr(0, kProfileValueLimit);
    }
    FinishValueText(text, defaultValue.IsNumber());
    return text;
}

bool FindIniValue(const std::string& fileName, std::string_view section, std::string_view key, bool number,
                  std::string& text)
{
    // A missing key returns before any finishing, so the caller can tell it from a key whose text
    // merely equals some default.
    if (!FindProfileString(section, key, fileName, text)) return false;
    FinishValueText(text, number);
    return true;
}

bool WriteIniValue(const std::string& fileName, std::string_view section, std::string_view key,
                   const IniValue& value)
{
    std::string text;
    if (!value.ToText(text)) return false;
    return WriteProfileString(section, key, text, fileName);
}

bool IniWriter::Write(std::string_view section, std::string_view key, const IniValue& value)
{
    std::string text;
    // A text goes in as it is, without a copy.
    const std::string* given = value.Text();
    // Numbers and flags have no stored text and are formatted first; one that cannot be formatted
    // never reaches the edit.
    const bool written = given != nullptr ? edit_.Write(section, key, *given)
                                          : value.ToText(text) && edit_.Write(section, key, text);
    // One failed value keeps this false for the writer's whole life. Commit still commits the edit
    // first, then answers false.
    allWritten_ = allWritten_ && written;
    return written;
}

bool WriteIniSection(const std::string& fileName, std::string_view section, std::string_view sectionData)
{
    return WriteProfileSection(section, sectionData, fileName);
}

bool TellRefusedFiles()
{
    const std::vector<FileRefusal> refused = TakeRefusedFiles();
    if (refused.empty()) return false;
    ShowMessage(FailureText(refused, "The program did not read "), MessageIcon::Exclamation);
    return true;
}

std::string LocaliseNumberText(std::string_view text)
{
    // Digits, letters and the locale's own marks stay; a leading "-" becomes
    // the locale's negative sign, anything else its decimal separator. Most
    // texts are in the locale's form already and come back as they are.
    std::string out;
    // Where the separator is ",", "1.5" has its point replaced at index 1, copied becomes 2, and
    // the remaining "5" is added after the loop: "1,5".
    size_t copied = 0; // text up to here is in out
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string_view c = text.substr(i, 1);
        const bool kept = c == LocaleDecimalSeparator || c == LocaleNegativeSign || IsDigitChar(c) ||
                          IsLowerChar(c) || IsUpperChar(c) || (i == 0 && c == "+"); // a plus sign stays
        if (kept) continue;
        out.append(text.substr(copied, i - copied));
        out += i == 0 && c == "-" ? LocaleNegativeSign : LocaleDecimalSeparator;
        copied = i + 1;
    }
    // A replacement sets copied to at least 1, so 0 means there was none.
    if (copied == 0) return std::string(text);
    out.append(text.substr(copied));
    return out;
}

bool ConvertToInt16(std::string_view text, int16_t& field)
{
    double v = 0;
    if (!ToWhole(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), v)) return false;
    field = static_cast<int16_t>(v);
    return true;
}

bool ConvertToInt32(std::string_view text, int32_t& field)
{
    double v = 0;
    // A double holds both int32_t bounds exactly, so a value that passes the check fits the cast
    // below.
    if (!ToWhole(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v)) return false;
    field = static_cast<int32_t>(v);
    return true;
}

bool ConvertToSingle(std::string_view text, float& field)
{
    double v = 0;
    // The limit is tested while the value is still a double, because converting one beyond the
    // float range is undefined; 1e39 is refused here.
    if (!LocaleTextToDouble(text, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    field = static_cast<float>(v);
    return true;
}

bool ConvertToDouble(std::string_view text, double& field)
{
    return LocaleTextToDouble(text, field);
}

bool ConvertToFlag(std::string_view text, bool& field)
{
    // The word comparison needs equal lengths, so " true " would match neither word with its
    // blanks on.
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (SameTextIgnoringCase(t, "True")) {
        field = true;
        return true;
    }
    if (SameTextIgnoringCase(t, "False")) {
        field = false;
        return true;
    }
    double v = 0;
    if (!LocaleTextToDouble(t, v)) return false;
    // Nothing is rounded here: 0.4 counts as true, though a whole-number field would take it as 0.
    field = v != 0;
    return true;
}

void ReadIniField(const std::string& fileName, std::string_view section, std::string_view key, int16_t& field)
{
    // IniValue copies the field before the conversion writes to it. The result can be dropped
    // because a text that does not convert leaves the field alone.
    ConvertToInt16(GetIniValue(fileName, section, key, IniValue(field)), field);
}

void ReadIniField(const std::string& fileName, std::string_view section, std::string_view key, int32_t& field)
{
    ConvertToInt32(GetIniValue(fileName, section, key, IniValue(field)), field);
}

void ReadIniField(const std::string& fileName, std::string_view section, std::string_view key, double& field)
{
    ConvertToDouble(GetIniValue(fileName, section, key, IniValue(field)), field);
}

void ReadIniField(const std::string& fileName, std::string_view section, std::string_view key, bool& field)
{
    // A bool default is not a number to IniValue, so the text reaches ConvertToFlag without
    // passing through LocaliseNumberText.
    ConvertToFlag(GetIniValue(fileName, section, key, IniValue(field)), field);
}

} // namespace zelt
