// Reading the keys of a parameter file into typed fields, the way all the
// program's parameter files are read: a missing key gives the field's own
// value, a value that does not convert or does not fit leaves the field alone.
// The reader remembers the sections it looked in, so that a file of another
// kind, which holds none of them, can be told from a parameter file.
#pragma once

#include "core/settingsfile.h"
#include "model/conversions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelt {

class KeyReader {
public:
    explicit KeyReader(const std::string& fileName) : file_(fileName) {}

    // A whole-number field: the nearest whole number, halves to even. True
    // when the field was stored (a missing key stores the field's own value).
    // A missing key leaves every field as it is: the field's own value, as
    // the default, would read back to itself.
    template <typename Int>
    bool Whole(const std::string& section, const std::string& key, Int& field)
    {
        double value = 0;
        return !Find(section, key, true) || (ConvertToDouble(text_, value) && StoreWhole(value, field));
    }

    void Whole(const std::string& section, const std::string& key, bool& field)
    {
        if (Find(section, key, false)) ConvertToFlag(text_, field);
    }

    void Number(const std::string& section, const std::string& key, double& field)
    {
        if (Find(section, key, true)) ConvertToDouble(text_, field);
    }

    void Number(const std::string& section, const std::string& key, float& field)
    {
        if (Find(section, key, true)) ConvertToSingle(text_, field);
    }

    // Megahertz in the file, hertz in the field.
    void Frequency(const std::string& section, const std::string& key, int32_t& field)
    {
        double mhz = 0;
        if (Find(section, key, true) && ConvertToDouble(text_, mhz)) StoreWhole(mhz * 1e6, field);
    }

    std::string Text(const std::string& section, const std::string& key, const std::string& defaultText)
    {
        NoteSection(section);
        return GetIniValue(file_, section, key, defaultText);
    }

    // True when the file holds the key, whatever its value (an empty one too).
    bool Has(const std::string& section, const std::string& key) { return Find(section, key, false); }

    // True when the file holds one of the sections looked in so far.
    bool FoundKnownSection() const { return ProfileHoldsAnySection(sections_, file_); }

    // A key read from the first section, falling back to the second only where
    // the first lacks it: a value there that does not convert leaves the field
    // alone, as anywhere else.
    template <typename Int>
    void WholeWithFallback(const std::string& section, const std::string& fallback, const std::string& key, Int& field)
    {
        Whole(Has(section, key) ? section : fallback, key, field);
    }

private:
    void NoteSection(const std::string& section)
    {
        // Keys come section by section: the last section noted is the likely one.
        if (!sections_.empty() && sections_.back() == section) return;
        if (std::find(sections_.begin(), sections_.end(), section) == sections_.end()) sections_.push_back(section);
    }

    // The key's text into text_, as GetIniValue gives it; false when missing.
    bool Find(const std::string& section, const std::string& key, bool number)
    {
        NoteSection(section);
        return FindIniValue(file_, section, key, number, text_);
    }

    std::string file_;
    std::vector<std::string> sections_;
    std::string text_;
    // Every key from one look at the file.
    ProfileReading reading_;
};

// Reads a parameter file into a copy of the record with read(reader, copy)
// and keeps the copy only when the file held a section the reading looked in:
// a file of another kind (random bytes, a text, a parameter file of another
// sort) changes nothing and gives false.
template <typename Record, typename Read>
bool ReadParameterFile(Record& record, const std::string& fileName, Read&& read)
{
    KeyReader reader(fileName);
    Record copy = record;
    read(reader, copy);
    if (!reader.FoundKnownSection()) return false;
    record = std::move(copy);
    return true;
}

} // namespace zelt
