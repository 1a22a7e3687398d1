// Reading and writing one key of the settings file or any INI-style file of
// the program. Numbers are written in the locale's form and re-localised when
// read back, so a file written under one locale reads under another.
#pragma once

#include "core/profile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace zelt {

// A default or a value to write, carrying its type.
class IniValue {
public:
    IniValue(int16_t v) : value_(v) {}
    IniValue(int32_t v) : value_(v) {}
    IniValue(float v) : value_(v) {}
    IniValue(double v) : value_(v) {}
    IniValue(bool v) : value_(v) {}
    IniValue(std::string v) : value_(std::move(v)) {}
    IniValue(std::string_view v) : value_(std::string(v)) {}
    IniValue(const char* v) : value_(std::string(v)) {}

    bool IsNumber() const { return !std::holds_alternative<bool>(value_) && !std::holds_alternative<std::string>(value_); }
    // The standard text form: numbers in the locale's form, flags "True"/"False".
    // False for a number that has no text form (not finite).
    bool ToText(std::string& text) const;
    // The text of a text value (null for a number or a flag).
    const std::string* Text() const { return std::get_if<std::string>(&value_); }

private:
    std::variant<int16_t, int32_t, float, double, bool, std::string> value_;
};

// The settings file: the program's name with ".ini" beside the program, or with
// no folder (the configuration folder) in production mode without engineering mode.
std::string GetIniFileName();

std::string GetIniValue(const std::string& fileName, std::string_view section, std::string_view key,
                        const IniValue& defaultValue);
// The text GetIniValue gives for a key the file holds (`number`: as for a
// number's default), or false when the file lacks the key.
bool FindIniValue(const std::string& fileName, std::string_view section, std::string_view key, bool number,
                  std::string& text);
bool WriteIniValue(const std::string& fileName, std::string_view section, std::string_view key,
                   const IniValue& value);
// Many values written to one file and saved together, atomically: the file is
// either wholly updated or left as it was. Commit is true when the file was
// written and every value was.
class IniWriter {
public:
    explicit IniWriter(const std::string& fileName) : edit_(fileName) {}
    bool Write(std::string_view section, std::string_view key, const IniValue& value);
    bool WriteSection(std::string_view section, std::string_view sectionData)
    {
        return edit_.WriteSection(section, sectionData);
    }
    bool Commit() { return edit_.Commit() && allWritten_; }

private:
    ProfileEdit edit_;
    bool allWritten_ = true;
};

bool WriteIniSection(const std::string& fileName, std::string_view section, std::string_view sectionData);

// One message naming the files refused for reading since the last one (a
// device, a pipe, an oversized file or one that cannot be read, whose keys all
// read as their defaults), each with its reason; true when there were any.
bool TellRefusedFiles();

// Replaces foreign number punctuation with the locale's.
std::string LocaliseNumberText(std::string_view text);

// Number texts in the locale's form, shortest that reads back, never exponent form.
std::string FormatLocaleDouble(double value);
std::string FormatLocaleSingle(float value);
std::string FormatLocaleInteger(int64_t value);

// The caller-side conversions: true and the field set when the text converts to
// the field's type; false and the field untouched otherwise. Whole-number fields
// take the nearest whole number, halves to even.
bool ConvertToInt16(std::string_view text, int16_t& field);
bool ConvertToInt32(std::string_view text, int32_t& field);
bool ConvertToSingle(std::string_view text, float& field);
bool ConvertToDouble(std::string_view text, double& field);
// "True"/"False" in any case, or a number (non-zero is true).
bool ConvertToFlag(std::string_view text, bool& field);

// One key read into a field, with the field's value as the default: a value
// that does not convert to the field's type leaves the field as it is.
void ReadIniField(const std::string& fileName, std::string_view section, std::string_view key, int16_t& field);
void ReadIniField(const std::string& fileName, std::string_view section, std::string_view key, int32_t& field);
void ReadIniField(const std::string& fileName, std::string_view section, std::string_view key, double& field);
void ReadIniField(const std::string& fileName, std::string_view section, std::string_view key, bool& field);

} // namespace zelt
