// Reading the keys of a parameter file into typed fields, the way all the
// program's parameter files are read: a missing key gives the field's own
// value, a value that does not convert or does not fit leaves the field alone.
#pragma once

#include "core/settingsfile.h"
#include "model/conversions.h"

#include <cstdint>
#include <string>

namespace zelt {

class KeyReader {
public:
    explicit KeyReader(const std::string& fileName) : file_(fileName) {}

    // A whole-number field: the nearest whole number, halves to even. True
    // when the field was stored (a missing key stores the field's own value).
    template <typename Int>
    bool Whole(const std::string& section, const std::string& key, Int& field)
    {
        double value = 0;
        return ConvertToDouble(GetIniValue(file_, section, key, static_cast<double>(field)), value) &&
               StoreWhole(value, field);
    }

    void Whole(const std::string& section, const std::string& key, bool& field)
    {
        ConvertToFlag(GetIniValue(file_, section, key, field), field);
    }

    void Number(const std::string& section, const std::string& key, double& field)
    {
        ConvertToDouble(GetIniValue(file_, section, key, field), field);
    }

    void Number(const std::string& section, const std::string& key, float& field)
    {
        ConvertToSingle(GetIniValue(file_, section, key, field), field);
    }

    // Megahertz in the file, hertz in the field.
    void Frequency(const std::string& section, const std::string& key, int32_t& field)
    {
        double mhz = 0;
        if (ConvertToDouble(GetIniValue(file_, section, key, field / 1e6), mhz)) StoreWhole(mhz * 1e6, field);
    }

    std::string Text(const std::string& section, const std::string& key, const std::string& defaultText)
    {
        return GetIniValue(file_, section, key, defaultText);
    }

    // True when the file holds the key, whatever its value (an empty one too).
    // No value read from a file holds a line break, so the line-break default
    // comes back only for a missing key.
    bool Has(const std::string& section, const std::string& key)
    {
        return Text(section, key, "\n") != "\n";
    }

    // A key read from the first section, falling back to the second only where
    // the first lacks it: a value there that does not convert leaves the field
    // alone, as anywhere else.
    template <typename Int>
    void WholeWithFallback(const std::string& section, const std::string& fallback, const std::string& key, Int& field)
    {
        Whole(Has(section, key) ? section : fallback, key, field);
    }

private:
    std::string file_;
};

} // namespace zelt
