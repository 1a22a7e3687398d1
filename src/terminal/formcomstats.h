// The port statistics window: both ports side by side, refreshed every 50 ms:
// port number, working baud rate, the five modem lines and the port object's
// four counters, with a button per port that clears its counters. It only
// watches: it neither opens nor configures a port and receives no data.
#pragma once

#include "comm/commclient.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zelt {

class classComm;

class formComStats : public ChildForm, public CommClient {
    Q_OBJECT

public:
    formComStats();
    ~formComStats() override;

    // One refresh of both frames (what each tick of timerPolling does).
    void timerPolling_Timer();
    void buttonClearPrimary_Click();
    void buttonClearSecondary_Click();
    void buttonClose_Click();
    bool Form_KeyDown(QKeyEvent* event) override;

    // --- controls ---
    QGroupBox* framePrimaryPort = nullptr;
    QGroupBox* frameSecondaryPort = nullptr;
    std::array<QLabel*, 4> labelPrimary{};
    std::array<QLabel*, 4> labelSecondary{};
    QLabel* labelPrimaryDribbleBytesDescription = nullptr;
    QLabel* labelSecondaryDribbleBytesDescription = nullptr;
    QLabel* labelPrimaryBaudRate = nullptr;
    QLabel* labelSecondaryBaudRate = nullptr;
    QLabel* labelPrimaryBytesTxed = nullptr;
    QLabel* labelSecondaryBytesTxed = nullptr;
    QLabel* labelPrimaryBytesRxed = nullptr;
    QLabel* labelSecondaryBytesRxed = nullptr;
    QLabel* labelPrimaryFramingErrors = nullptr;
    QLabel* labelSecondaryFramingErrors = nullptr;
    QLabel* labelPrimaryDribbleBytes = nullptr;
    QLabel* labelSecondaryDribbleBytes = nullptr;
    QCheckBox* checkDtrPrimary = nullptr;
    QCheckBox* checkDtrSecondary = nullptr;
    QCheckBox* checkRtsPrimary = nullptr;
    QCheckBox* checkRtsSecondary = nullptr;
    QCheckBox* checkCtsPrimary = nullptr;
    QCheckBox* checkCtsSecondary = nullptr;
    QCheckBox* checkDsrPrimary = nullptr;
    QCheckBox* checkDsrSecondary = nullptr;
    QCheckBox* checkDcdPrimary = nullptr;
    QCheckBox* checkDcdSecondary = nullptr;
    QPushButton* buttonClearPrimary = nullptr;
    QPushButton* buttonClearSecondary = nullptr;
    QPushButton* buttonClose = nullptr;
    FormTimer timerPolling{50, false};

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    // One port's frame and what it shows.
    struct PortFrame {
        classComm& (*port)();
        const char* captionStart;
        QGroupBox* frame;
        QLabel* baudRate;
        std::array<QLabel*, 4> counters; // Tx'ed, Rx'ed, framing errors, dribble bytes
        std::array<QCheckBox*, 5> lines; // RTS, DTR, CTS, DSR, DCD
        int16_t lastShownPort;
    };

    // Where one frame's controls are kept among the public members, and its
    // Clear button's handler.
    struct PortControls {
        QGroupBox* formComStats::*frame;
        QPushButton* formComStats::*clear;
        void (formComStats::*click)();
        QLabel* formComStats::*baudRate;
        std::array<QLabel* formComStats::*, 4> counters; // as in PortFrame
        QLabel* formComStats::*dribbleCaption;
        std::array<QCheckBox* formComStats::*, 5> lines; // as in PortFrame
    };
    static const std::array<PortControls, 2> kPortControls;

    void SetUpControls();
    QGroupBox* NewPortFrame(bool secondary);
    void RefreshPort(PortFrame& view);
    static void ShowCounters(const PortFrame& view, const classComm& port);
    // Sets the indicator box back to the line's real state.
    static void ShowLine(QCheckBox* box, const classComm& port, int line);
    void ClearStats(PortFrame& view);

    std::array<PortFrame, 2> ports_{};
};

} // namespace zelt
