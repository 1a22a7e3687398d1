// The version request window: asks the modem on the primary port for its
// banner line with "?" (three resends) and shows it here and in the main
// window's version label. With `autoStart` it asks by itself once it is active.
#pragma once

#include "comm/commclient.h"
#include "shell/formtimer.h"
#include "shell/childform.h"

#include <array>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

namespace zelt {

// The state word.
enum VersionRequestState : int32_t {
    kVerIdle = 0,
    kVerWaiting = 1, // "?" sent: waiting for the banner
};

class formVerReqst : public ChildForm, public CommClient {
    Q_OBJECT
    Q_PROPERTY(bool autoStart MEMBER autoStart)

public:
    formVerReqst();

    // Presses OK by itself one timerDelay tick after loading; cleared at unload.
    bool autoStart = false;

    // Forces the primary port to transmit mode 7, 9600 baud 8N1.
    Q_INVOKABLE void Form_Activate() override;

    void RxCrLfData(std::string rxStr) override;

    void buttonOK_Click();
    void buttonClose_Click();

    // --- controls ---
    std::array<QLabel*, 2> labelRead{};
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonClose = nullptr;
    FormTimer timerDelay{100};
    FormTimer timerResponse{1500};

    int32_t State() const { return state; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void timerDelay_Timer();
    void timerResponse_Timer();

    int32_t state = kVerIdle;
    int16_t retries = 0;
};

} // namespace zelt
