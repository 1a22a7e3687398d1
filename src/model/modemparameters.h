// The program's copy of the modem's named parameters ("GET *" lists them,
// "SET " changes one) and their mapping onto a configuration record.
#pragma once

#include "model/configrecord.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelt {

struct ModemParameter {
    std::string Name;  // spelled as the modem spells it
    std::string Text;  // as received, or as it will be sent
    double Value = 0;
    bool Flag = false; // changed by the program

    bool operator==(const ModemParameter&) const = default;
};

// Slots 0..90 carry the modem's names in a fixed order (also the order in which
// changes are sent); slot 91 is a spare with an empty name.
inline constexpr int kModemParameterCount = 92;
using ModemParameterArray = std::array<ModemParameter, kModemParameterCount>;

// The one table the program works on, and the software version of the modem
// whose banner was read last (0 until one was read).
extern ModemParameterArray ModemParameterTable;
extern double ModemSoftwareVersion;

// Newer modem software has DATA_TYPE and INV_DATA: versions above 34.
bool ModemHasDataTypeParameters(double version);

// Gives slots 0..90 their names and clears every slot's text, value and flag.
void InitModemParameters(ModemParameterArray& table);

// Lookups take the first slot whose name equals the given one without regard
// to letter case; the empty name finds the spare slot.
bool SetModemParameter(ModemParameterArray& table, const ModemParameter& parameter, bool flag);
ModemParameter GetModemParameter(const ModemParameterArray& table, std::string_view name);
std::string GetModemParameterText(const ModemParameterArray& table, std::string_view name);

// Store a new value or text into the parameter and its slot, flagged, when it
// differs from what the parameter holds; the result says whether it did.
bool SetParameterValue(ModemParameterArray& table, double value, ModemParameter& parameter);
bool SetParameterText(ModemParameterArray& table, std::string_view text, ModemParameter& parameter);

// Copies the flagged slots, in table order, into the destination until it is full.
void CopyChangedParameters(std::span<ModemParameter> destination, const ModemParameterArray& table);

// Fills the record's named-parameter fields from the table.
void ParametersToConfig(ConfigRecord& record, const ModemParameterArray& table);

// Clears every change flag, then stores each record field that differs from the
// table into its slot with the flag set; returns the number stored.
int16_t ConfigToParameters(ModemParameterArray& table, const ConfigRecord& record);

} // namespace zelt
