// The port signal test window: the transmit mode and the RTS and DTR lines of
// both ports set by hand, one pulse on a line, or lines toggled continuously
// at a set period; a "Test" button plots random points on the window. While
// it is open it keeps both ports open (it takes their raw data and drops it).
//
// Nothing here waits inside an event loop: a pulse ends on a timer, and the
// plot draws one point per timer tick, so closing the window or the program
// at any moment leaves no handler running on a window being torn down.
#pragma once

#include "comm/commclient.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

#include <QImage>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zelt {

class classComm;
class Valtrix;

class formPortTest : public ChildForm, public CommClient {
    Q_OBJECT

public:
    formPortTest();
    ~formPortTest() override;

    Q_INVOKABLE void Form_Activate() override;

    // The four signals, in the order the continuous toggling stops them.
    enum Signal { PrimaryDtr = 0, PrimaryRts = 1, SecondaryDtr = 2, SecondaryRts = 3 };

    // --- what the controls do ---
    void ToggleButton_Click(Signal signal);
    void SignalBox_Click(Signal signal);
    void ToggleTimer_Timer(Signal signal);
    void checkContinuousToggling_Click();
    void buttonTest_Click();

    // --- state for tests ---
    FormTimer& ToggleTimer(Signal signal);
    // Ends the signal's pulse: the line back at its level before the pulse.
    FormTimer& PulseTimer(Signal signal) { return pulseTimers_[signal]; }
    FormTimer& DrawTimer() { return drawTimer_; }
    bool Drawing() const { return drawing; }
    int ColourIndex() const { return colourIndex; }
    const QImage& Plot() const { return plot_; }

    // --- controls ---
    QGroupBox* framePrimaryPort = nullptr;
    QGroupBox* frameSecondaryPort = nullptr;
    std::array<QLabel*, 3> labelGeneral{};
    QComboBox* comboPrimaryTxMode = nullptr;
    QComboBox* comboSecondaryTxMode = nullptr;
    QCheckBox* checkPrimaryRTS = nullptr;
    QCheckBox* checkSecondaryRTS = nullptr;
    QCheckBox* checkPrimaryDTR = nullptr;
    QCheckBox* checkSecondaryDTR = nullptr;
    QPushButton* buttonTogglePrimaryRTS = nullptr;
    QPushButton* buttonToggleSecondaryRTS = nullptr;
    QPushButton* buttonTogglePrimaryDTR = nullptr;
    QPushButton* buttonToggleSecondaryDTR = nullptr;
    Valtrix* textToggleTime = nullptr;
    QCheckBox* checkContinuousToggling = nullptr;
    QProgressBar* panelTest = nullptr;
    QPushButton* buttonTest = nullptr;
    FormTimer timerTogglePrimaryDTR{1, false};
    FormTimer timerTogglePrimaryRTS{1, false};
    FormTimer timerToggleSecondaryDTR{1, false};
    FormTimer timerToggleSecondaryRTS{1, false};

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetUpControls();
    QGroupBox* NewPortFrame(bool secondary);
    void ApplyPortTestSettings(bool forceRts);
    void AdvanceTestPanel();
    void LoadPort(classComm& port, QComboBox* mode, QCheckBox* rts, QCheckBox* dtr);
    void PlotPoint();
    void EndPulse(Signal signal);

    static classComm& PortOf(Signal signal);
    static bool IsRts(Signal signal) { return signal == PrimaryRts || signal == SecondaryRts; }
    static void SetLine(Signal signal, bool on);
    static bool LineOn(Signal signal);
    QCheckBox* BoxOf(Signal signal) const;

    bool drawing = false;
    int16_t percentageCounter = 0;
    int16_t colourIndex = 0;
    std::array<bool, 4> toggleState{};  // the level each toggle timer drove last
    std::array<bool, 4> pulseRestore{}; // the level a pulse puts back
    std::array<FormTimer, 4> pulseTimers_;
    FormTimer drawTimer_{1, false};
    QImage plot_;
    int penWidth_ = 1;
};

} // namespace zelt
