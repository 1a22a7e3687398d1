// The memory read window: Update has the modem on the primary port dump its
// EEPROM ("DE") and then its RAM ("DA") as reply records; the technician then
// looks at one byte at a time, the address and the byte in hexadecimal. The
// arrow and page keys step the address, which wraps at either end of the
// selected memory.
#pragma once

#include "comm/commclient.h"
#include "model/memorydump.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zelt {

class Valtrix;

class formMemRead : public ChildForm, public CommClient {
    Q_OBJECT

public:
    formMemRead();

    // Forces the primary port to transmit mode 7, 9600 baud 8N1.
    Q_INVOKABLE void Form_Activate() override;
    // Up, Down, Page Up and Page Down step the address (without Shift, Ctrl or
    // Alt); Enter presses Update, Esc Close.
    bool Form_KeyDown(QKeyEvent* event) override;

    // Every reply record of the primary port, active or not.
    void RxSRecordData(int16_t rxSRecordIndex) override;

    void buttonUpdate_Click();
    void buttonClose_Click();
    void timerResponse_Timer();

    // --- controls ---
    QGroupBox* frameSelect = nullptr;
    QRadioButton* optionEeprom = nullptr;
    QRadioButton* optionRam = nullptr;
    Valtrix* textAddress = nullptr;
    Valtrix* textValue = nullptr;
    QPushButton* buttonUpdate = nullptr;
    QPushButton* buttonClose = nullptr;
    FormTimer timerResponse{1500};

    // --- for tests ---
    const MemoryDumpRead& Dumps() const { return dumps; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    // Shows the byte at the address of the address box in the selected
    // memory, the address first brought inside it.
    void ShowMemoryValue();
    void StepAddress(int32_t step);

    MemoryDumpRead dumps;
};

} // namespace zelt
