// The firmware download window: brings the modem on the primary port into its
// boot code (through the code switch window), then loads a code image file
// into it by ZMODEM: "zmodem <image>" and a ZRQINIT header to the boot code,
// then the comm control's upload. In production it also loads all four images
// in a row and writes the modem's electronic serial number (ESN). Closing it
// starts the application code again with "go 6".
#pragma once

#include "comm/commclient.h"
#include "platform/filedialog.h"
#include "shell/formtimer.h"
#include "shell/childform.h"

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelt {

// The state word.
enum ZmodemState : int32_t {
    kZmIdle = 0,
    kZmEsnRead = 1,     // "getesn" sent: the next line is the ESN
    kZmEsnWrite = 2,    // "setesn" sent
    kZmBootWait = 3,    // waiting for the code switch to the boot code
    kZmTransfer = 4,    // ZMODEM transfer running
    kZmNextImage = 5,   // Program All: the next image is due
    kZmClosing = 6,     // "go 6" sent
};

// The bytes of the ZMODEM ZRQINIT hex header that precede an upload to the
// boot code: "**", ZDLE, "B", fourteen "0", CR, LF with bit 7 set, XON.
std::string ZrqinitHeader();

// An ESN the modem can take on one command line: 1 to 6 printable
// characters, none of them a blank.
bool IsValidEsn(const std::string& esn);

class formZmodem : public ChildForm, public CommClient {
    Q_OBJECT

public:
    formZmodem();

    static constexpr int kImageCount = 4;
    static constexpr int kEsnOption = 4;

    // From the code switch window when it closes: 1 boot code, 2 application,
    // 3 test-and-tune, 0 failure.
    Q_INVOKABLE void codeSwitchComplete(short codeSwitched);

    Q_INVOKABLE void Form_Activate() override;
    void RxCrLfData(std::string rxStr) override;

    // What the technician's controls do.
    void optionProgCode_Click(int index);
    void buttonBrowse_Click(int index);
    void buttonProgram_Click();
    void buttonClose_Click();

    // --- controls ---
    std::array<QRadioButton*, 5> optionProgCode{};
    std::array<QLineEdit*, 5> TxtFilename{};
    std::array<QPushButton*, kImageCount> buttonBrowse{};
    QCheckBox* checkProgAll = nullptr;
    QPushButton* buttonProgram = nullptr;
    QPushButton* buttonClose = nullptr;
    CommonDialog CMDialog;
    FormTimer timerResponse{5000};

    // --- for tests ---
    int32_t State() const { return state; }
    int ImageIndex() const { return imageIndex; }
    bool InBootCode() const { return inBootCode; }
    bool ProgramAllActive() const { return programAllActive; }
    const std::string& UnitEsn() const { return unitEsn; }
    const std::string& FirmwareFile() const { return firmwareFile; }

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SelectOption(int index);
    void ShowDefaultFileNames();
    void StartTransfer(int32_t image);
    void WriteEsn(const std::string& esn);
    void TransferWatch();
    void OfferEsn();
    void SendBlankLine();
    void SendGo(bool withCode);
    void timerResponse_Timer();
    void RestartTimer(int intervalMs);

    int32_t state = kZmBootWait;
    int imageIndex = 0;
    bool inBootCode = false;
    bool programAllActive = false;
    int16_t retries = 0;
    // A transfer this window started may still own the port; "go 6" waits
    // for its end.
    bool transferStarted = false;
    bool goPending = false;
    std::string unitEsn;
    std::string firmwareFile;
};

} // namespace zelt
