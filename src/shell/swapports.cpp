#include "shell/swapports.h"

#include "comm/classcomm.h"
#include "shell/mdimain.h"

#include <cstdint>
#include <string>

namespace zelt {

namespace {

struct LineSettings {
    int16_t portNumber;
    int32_t baudRate;
    int16_t dataBits;
    std::string parityStr;
    int16_t stopBits;
    bool dtrEnabled;
    int32_t txModeValue;
};

LineSettings ReadLineSettings(const classComm& port)
{
    return {port.portNumber, port.baudRate,   port.dataBits,   port.parityStr,
            port.stopBits,   port.dtrEnabled, port.txModeValue};
}

void WriteLineSettings(classComm& port, const LineSettings& settings)
{
    port.portNumber = settings.portNumber;
    port.baudRate = settings.baudRate;
    port.dataBits = settings.dataBits;
    port.parityStr = settings.parityStr;
    port.stopBits = settings.stopBits;
    port.dtrEnabled = settings.dtrEnabled;
    port.txModeValue = settings.txModeValue;
}

} // namespace

void SwapPorts()
{
    classComm& primary = PrimaryPort();
    classComm& secondary = SecondaryPort();
    const bool primaryWasOpen = primary.comPortOpen;
    const bool primaryWasLost = primary.GetCommPortLost();
    const LineSettings fromSecondary = ReadLineSettings(secondary);
    const bool secondaryWasOpen = secondary.comPortOpen;
    const bool secondaryWasLost = secondary.GetCommPortLost();
    const LineSettings fromPrimary = ReadLineSettings(primary);

    // Both ports are closed before either opens again (a port that a file
    // transfer owns, at the transfer's end); failures are shown by the port
    // objects. A port whose device went away is sought again.
    primary.CloseForChange();
    secondary.CloseForChange();
    WriteLineSettings(primary, fromSecondary);
    WriteLineSettings(secondary, fromPrimary);
    primary.ReopenAfterChange(primaryWasOpen, primaryWasLost);
    secondary.ReopenAfterChange(secondaryWasOpen, secondaryWasLost);

    MDIMain* main = MainWindow();
    if (main == nullptr) return;
    if (main->Catalog().IsLoaded("formPortSettings")) main->Catalog().Call("formPortSettings", "UpdateChanges");
    main->DisplayComPorts();
    // No active child, or one without the procedure: nothing to do.
    CallByName(main->ActiveForm(), "Form_Activate");
}

} // namespace zelt
