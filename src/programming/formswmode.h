// The code switch window: brings the modem on the primary port into its boot,
// application or test-and-tune code (`currSwMode`, a ModemCode::Code). It asks
// for the banner with "?", starts the wanted code from the boot code ("go 6",
// "go config"), or resets the modem and catches the boot code on its way up.
// When it closes it calls `codeSwitchComplete(short)` on every registered
// window with the confirmed code, or ModemCode::kNone.
#pragma once

#include "comm/commclient.h"
#include "shell/formtimer.h"
#include "shell/childform.h"
#include "shell/programmingmodes.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;

namespace zelt {

// The modem's code images as the firmware commands and the banners name them
// (ModemCode::Code, in programmingmodes.h, numbers them for `currSwMode`).
namespace ModemCode {
// Image numbers of the firmware commands.
constexpr int32_t kBootImage = 0;
constexpr int32_t kDefaultApplicationImage = 5;
constexpr int32_t kApplicationImage = 6;
constexpr int32_t kTestTuneImage = 17; // written "config"
// What each code's banner line contains.
constexpr const char* kBootBanner = "Quarvonix ZELT Bootcode";
constexpr const char* kApplicationBanner = "$$Quarvonix ZELT App";
constexpr const char* kTestTuneBanner = "$$Quarvonix ZELT Tune";
} // namespace ModemCode

// The state word.
enum CodeSwitchState : int32_t {
    kSwIdle = 0,
    kSwVersionRequest = 1, // "?" sent: waiting for the running code's banner
    kSwResetSent = 2,      // "RESET!" sent: waiting for the boot code's banner
    kSwStartSent = 3,      // "go ..." sent: waiting for "OK"
};

class formSWMode : public ChildForm, public CommClient {
    Q_OBJECT
    Q_PROPERTY(int currSwMode MEMBER currSwMode)

public:
    formSWMode();

    // The wanted code, a ModemCode::Code; kNone after unload. An int, so that
    // openers set it by name through the window catalog.
    int32_t currSwMode = ModemCode::kNone;

    // Listeners offer `Q_INVOKABLE void codeSwitchComplete(short codeSwitched)`.
    // Registering the same window twice keeps one entry; True when the list
    // is not empty afterwards.
    Q_INVOKABLE bool RegisterForCodeSwitch(QObject* listener);
    // True when the window was registered.
    Q_INVOKABLE bool DeRegisterForCodeSwitch(QObject* listener);
    // Closes the window; the listeners receive kNone unless a code was confirmed.
    Q_INVOKABLE void formClose();

    // Forces the primary port to transmit mode 7, 9600 baud 8N1.
    Q_INVOKABLE void Form_Activate() override;

    void RxCrLfData(std::string rxStr) override;

    // --- controls ---
    QLabel* label1 = nullptr;
    QLabel* Label2 = nullptr;
    FormTimer timerResponse{500, true};

    int32_t State() const { return state; }
    int16_t Result() const { return result; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RequestVersion();
    void CheckRunningCode();
    void ResetModem();
    void StartCode(int32_t image);
    void SendLine(const std::string& text, const std::string& ending = "\r");
    void BannerLine(const std::string& line);
    void BootCaughtLine(const std::string& line);
    void timerResponse_Timer();

    int32_t state = kSwIdle;
    int16_t retries = 0;
    std::vector<QPointer<QObject>> listeners;
    int16_t result = ModemCode::kNone;
    std::array<bool, 3> wanted{};  // boot, application, test-and-tune
    std::array<bool, 3> running{}; // the banners seen
    std::string lastBanner;
};

} // namespace zelt
