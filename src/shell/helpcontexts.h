// The help context numbers of the program's windows: each names a page in the
// help file's context map. A window may carry its own number in its
// "HelpContextID" property; otherwise its number is found here by its name.
#pragma once

#include <string_view>

namespace zelt {

struct WindowHelpContext {
    std::string_view form;
    int context;
};

inline constexpr WindowHelpContext kWindowHelpContexts[] = {
    {"formRadioParms", 1010},     {"formMdmTimes", 1020},          {"formVerReqst", 1030},
    {"formPortSettings", 1040},   {"formComStats", 1050},          {"formLinkTst", 1060},
    {"formOffLine", 1070},        {"formOnLine", 1080},            {"formDiagFilt", 1090},
    {"formTune", 1100},           {"formUserTest", 1110},          {"PrimaryTextTerminal", 1120},
    {"SecondaryTextTerminal", 1120}, {"PrimaryHexTerminal", 1120}, {"SecondaryHexTerminal", 1120},
    {"formProdTest", 1130},       {"formProdFreqs", 1140},         {"formTempComp", 1150},
    {"formProgRssi", 1160},       {"formZmodem", 1170},            {"formMemRead", 1180},
    {"formPacketTst", 1190},      {"formTstArray", 1200},          {"formDiagTst", 1210},
    {"formPortTest", 1220},       {"formParmsRdWr", 1230},         {"formParmsGetCurrent", 1240},
    {"formSWMode", 1250},         {"formSelfQuieterZELT", 1260},   {"formRadSpecs", 1270},
    {"formAbout", 1280},
};

// The number of a window by its name; 0 for a window without one.
constexpr int HelpContextOfWindow(std::string_view form)
{
    for (const WindowHelpContext& entry : kWindowHelpContexts)
        if (entry.form == form) return entry.context;
    return 0;
}

} // namespace zelt
