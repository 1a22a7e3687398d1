/*
 * Fills the main window's catalog, which is the one place where window names, titles and classes
 * are tied together. A first pass adds the windows under string keys, and a second pass offers
 * some of those keys by C++ type, so that one window can reach another without spelling its key.
 * The second pass refers to keys added in the first, so a key renamed in one has to be renamed in
 * the other. The program's entry routine runs this once, after the main window is built and before
 * it is shown.
 */
#include "app/programwindows.h"

#include "diagnostics/formdiagfilt.h"
#include "diagnostics/formdiagtst.h"
#include "diagnostics/formoffline.h"
#include "diagnostics/formonline.h"
#include "editors/formmdmtimes.h"
#include "editors/formprodfreqs.h"
#include "editors/formradioparms.h"
#include "editors/formradspecs.h"
#include "linkpacket/formlinktst.h"
#include "linkpacket/formpackettst.h"
#include "linkpacket/formtstarray.h"
#include "programming/formparmsgetcurrent.h"
#include "programming/formparmsrdwr.h"
#include "programming/formswmode.h"
#include "programming/formverreqst.h"
#include "programming/formzmodem.h"
#include "production/formmemread.h"
#include "production/formprodtest.h"
#include "production/formprogrssi.h"
#include "production/formselfquieter.h"
#include "production/formtempcomp.h"
#include "production/formtune.h"
#include "production/formusertest.h"
#include "shell/formportsettings.h"
#include "shell/formsplash.h"
#include "shell/programabout.h"
#include "shell/windowcatalog.h"
#include "shell/windowinterfaces.h"
#include "terminal/formcomstats.h"
#include "terminal/formhextext.h"
#include "terminal/formporttest.h"

namespace zelt {

// One line per window, each made by Make<ItsClass>().
void RegisterProgramWindows(WindowCatalog& catalog)
{
    // The order of the rows from here to formParmsRdWr is behaviour, not layout: moving a row
    // changes when that window's settings are restored and saved.
    catalog.Add("formRadioParms", "Radio Parms Window", Make<formRadioParms>());
    catalog.Add("formMdmTimes", "Modem Timing Window", Make<formMdmTimes>());
    catalog.Add("formVerReqst", "Version Window", Make<formVerReqst>());
    catalog.Add("formPortSettings", "Port Settings Window", Make<formPortSettings>());
    catalog.Add("formComStats", "Port Stats Window", Make<formComStats>());
    catalog.Add("formLinkTst", "Link Test Window", Make<formLinkTst>());
    catalog.Add("formOffLine", "Offline Diagnostics Window", Make<formOffLine>());
    catalog.Add("formOnLine", "Online Diagnostics Window", Make<formOnLine>());
    catalog.Add("formDiagFilt", "Diagnostics Filter Window", Make<formDiagFilt>());
    catalog.Add("formTune", "Tune Test Window", Make<formTune>());
    catalog.Add("formUserTest", "User Test Window", Make<formUserTest>());
    // Four keys share the class formHexText, and the preset thisFormType tells them apart:
    // SecondaryHexTerminal, for example, is a formHexText with the value 5. The values are not
    // consecutive (0, 1, 4, 5), so they can't be worked out from a row's position.
    catalog.Add("PrimaryTextTerminal", "Primary Text Window", Make<formHexText>(),
                {{"thisFormType", 0}});
    catalog.Add("SecondaryTextTerminal", "Secondary Text Window", Make<formHexText>(),
                {{"thisFormType", 1}});
    catalog.Add("PrimaryHexTerminal", "Primary Hex Window", Make<formHexText>(),
                {{"thisFormType", 4}});
    catalog.Add("SecondaryHexTerminal", "Secondary Hex Window", Make<formHexText>(),
                {{"thisFormType", 5}});
    catalog.Add("formProdTest", "Production Test Window", Make<formProdTest>());
    catalog.Add("formProdFreqs", "Production Freq Window", Make<formProdFreqs>());
    catalog.Add("formTempComp", "RSSI Temp Comp Window", Make<formTempComp>());
    catalog.Add("formProgRssi", "RSSI Tune Window", Make<formProgRssi>());
    catalog.Add("formZmodem", "Zmodem Window", Make<formZmodem>());
    catalog.Add("formMemRead", "Memory Read Window", Make<formMemRead>());
    catalog.Add("formPacketTst", "Packet Test Window", Make<formPacketTst>());
    catalog.Add("formTstArray", "Test Array Window", Make<formTstArray>());
    catalog.Add("formDiagTst", "Test Diags Window", Make<formDiagTst>());
    catalog.Add("formPortTest", "Port Test Window", Make<formPortTest>());
    catalog.Add("formParmsRdWr", "Parms Read/Write Window", Make<formParmsRdWr>());

    // The windows without settings start here. One that gains settings belongs in the block above,
    // at its place in the restore order.
    catalog.Add("formParmsGetCurrent", "", Make<formParmsGetCurrent>());
    catalog.Add("formSWMode", "", Make<formSWMode>());
    catalog.Add("formSelfQuieterZELT", "", Make<formSelfQuieterZELT>());
    catalog.Add("formRadSpecs", "", Make<formRadSpecs>());
    catalog.Add("formSplash", "", Make<formSplash>());
    // The class is in the namespace program, but the key is the bare name.
    catalog.Add("formAbout", "", Make<program::formAbout>());

    // The windows other windows call, by their types.
    catalog.Provide<RadioParmsEditor>("formRadioParms");
    // From here on the type is the window's own class, unlike the row above, where formRadioParms
    // is offered as RadioParmsEditor.
    catalog.Provide<formMdmTimes>("formMdmTimes");
    catalog.Provide<formSWMode>("formSWMode");
    catalog.Provide<formParmsGetCurrent>("formParmsGetCurrent");
    catalog.Provide<formParmsRdWr>("formParmsRdWr");
    catalog.Provide<formDiagFilt>("formDiagFilt");
    catalog.Provide<formDiagTst>("formDiagTst");
    catalog.Provide<formOffLine>("formOffLine");
    catalog.Provide<formComStats>("formComStats");
    // formHexText has no row among these: with four keys for one class, the type alone would not
    // say which terminal is meant.
    catalog.Provide<formPortTest>("formPortTest");
}

} // namespace zelt
