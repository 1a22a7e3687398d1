// The parameter read/write window: reads a modem's version banner, its
// 384-byte EEPROM image and its named parameters, one command in flight under a
// state word, with a response timer and up to three resends per step. The
// opener chooses the operation with `parmsMode` (a ParmsMode) before showing
// it; Read Parameters and Read All Parameters end with the read, the others go
// on: copy and EEPROM write (eepromwrite.cpp) and Program Parameters
// (parmprogram.cpp). The image and the listing are read by a
// ParmsReadEngine, as in the current-parameters reader.
#pragma once

#include "comm/commclient.h"
#include "model/configrecord.h"
#include "model/configv1record.h"
#include "model/eepromimage.h"
#include "model/modemparameters.h"
#include "programming/eewriteanswer.h"
#include "programming/parmsreadengine.h"
#include "shell/formtimer.h"
#include "shell/childform.h"
#include "shell/programmingmodes.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zelt {

class Valtrix;

// The state word.
enum ParmsRdWrState : int32_t {
    kRdWrIdle = 0,
    kRdWrVersion = 1,        // "?" sent
    kRdWrImage = 2,          // MEMREAD 000 180 sent
    kRdWrParameters = 3,     // "GET *" sent
    kRdWrSetting = 4,        // one SET in flight (Program Parameters)
    kRdWrSaving = 5,         // SAVE sent
    kRdWrWriteBlock = 6,     // one MEMWRITE block in flight (EEPROM write)
    kRdWrEeWritePause = 7,   // every block acknowledged: the pause before EEWRITE
    kRdWrRestorePause = 8,   // EEWRITE acknowledged twice: the pause before MEMRESTORE
    kRdWrChecksumRetry = 9,  // the modem reported a bad checksum: EEWRITE again at the time-out
    kRdWrEeWrite = 10,       // EEWRITE sent
    kRdWrMemRestore = 11,    // MEMRESTORE sent
    kRdWrReset = 12,         // RESET! sent
    kRdWrResetWait = 13,     // waiting for the modem to restart
};

// The copy modes: the unit's record merged with another parameter set.
constexpr bool IsCopyMode(int32_t mode)
{
    return mode == kCopyParms || mode == kCopyAllParms || mode == kCopyCurrentParms || mode == kCopyDefaultParms;
}

// The EEPROM writes: nothing is read after the banner.
constexpr bool IsEepromWriteMode(int32_t mode) { return mode == kWriteDefaultEeprom || mode == kWriteTempTable; }

class formParmsRdWr : public ChildForm, public CommClient, private ParmsReadOwner {
    Q_OBJECT
    Q_PROPERTY(bool autoStart MEMBER autoStart)
    Q_PROPERTY(int parmsMode MEMBER parmsMode)

public:
    formParmsRdWr();

    // Presses OK by itself one timerDelay tick after loading; the read modes
    // then show no completion message. Cleared at unload.
    bool autoStart = false;
    // The operation, a ParmsMode; kNoParmsMode after unload. An int, so that
    // openers set it by name through the window catalog.
    int32_t parmsMode = kNoParmsMode;

    // The mode's caption (empty for a value that is no operation).
    static QString ModeCaption(int32_t mode);

    // Forces the primary port to transmit mode 7, 9600 baud 8N1.
    Q_INVOKABLE void Form_Activate() override;

    // Every reply line of the primary port.
    void RxCrLfData(std::string rxStr) override;

    // What the technician's buttons do.
    void buttonOK_Click();
    void buttonCancel_Click();

    // --- controls ---
    QLabel* labelRdWr = nullptr;
    QProgressBar* panelPercent = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;
    FormTimer timerDelay{1000};
    FormTimer timerResponse{2000};
    // Program Parameters only: the unit's Long ID (its short ID beside it)
    // and comment.
    QLabel* labelLongID = nullptr;
    Valtrix* textLongId = nullptr;
    QLabel* labelShortID = nullptr;
    QLineEdit* textShortId = nullptr;
    QLabel* labelComment = nullptr;
    QLineEdit* textComment = nullptr;

    // --- for tests and the later steps ---
    int32_t State() const { return state; }
    // Resends of the command in flight.
    int16_t Retries() const { return state == kRdWrImage || state == kRdWrParameters ? reading.Retries() : retries; }
    const EepromImage& Image() const { return EepromImage_; }
    const std::string& UnknownNames() const { return reading.UnknownNames(); }
    bool OperationDone() const { return operationDone; }
    // The EEPROM write of this opening went through to MEMRESTORE's "ACK".
    bool EepromWritten() const { return eepromWritten; }
    const std::vector<ModemParameter>& SetList() const { return setList; }

    // The Long ID after `longId` for the next unit: one on, skipping the IDs
    // whose short ID would be 0, and 1 after 4294967295.
    static uint32_t NextLongId(double longId);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    // The steps of the modes that go on after the read (copy, program, EEPROM
    // write): lines while a SET, SAVE, MEMWRITE block, EEWRITE or MEMRESTORE
    // is in flight; response time-outs of SET, of a block, of the checksum
    // retry and of the restart; timerDelay ticks in the two pauses of the
    // EEPROM write; the completion of every mode but the two reads (the two
    // EEPROM writes right after the banner).
    void ProgrammingLine(const std::string& line);
    void ProgrammingTimeout();
    void ProgrammingDelay();
    void CompleteOtherMode();

    void Finish();
    void SetProgress(int32_t count, int32_t total);
    void RestartResponseTimer();

    int32_t state = kRdWrIdle;
    // Resends of the version request and of the programming and EEPROM-write
    // steps; the read's own steps count theirs in `reading`.
    int16_t retries = 0;
    // The SET commands or EEPROM blocks acknowledged, and the blocks to write.
    int32_t stepCount = 0;
    int16_t stepTotal = 0;
    EepromImage EepromImage_{};
    // The image read and the parameter listing; the image is also the one an
    // EEPROM write sends.
    ParmsReadEngine reading{EepromImage_, *this};
    bool operationDone = false;
    bool eepromWritten = false;
    QString labelCaption;

    // The EEPROM write: the image from TransceiverParms, then its blocks, the
    // commit and the restore.
    void PrepareWrite();
    void WriteBlock(int32_t block);
    void SendBlock(int32_t block);
    void SendEeWrite(bool repeat);
    void SendMemRestore();
    void WriteBlockLine(const std::string& line);
    void EeWriteLine(const std::string& line);
    void MemRestoreLine(const std::string& line);

    // The copy modes: the unit's image decoded, the older-layout record the
    // merges go into, and the technician's answer to an alert.
    void CompleteCopy();
    bool CopyMayGoOn(const std::string& alert);
    // Before an EEPROM write built on the unit's image.
    bool UnitImageMayBeWritten();
    // The operation ends here and the window unloads.
    void StopOperation();
    ConfigV1Record unitConfigV1{};
    ConfigRecord unitConfig{};

    // Program Parameters: the changed parameters sent one "SET" each, then
    // SAVE, RESET! and the wait for the restart; the window then waits for
    // the next unit.
    void LoadProgramMode();
    void ShowProgramRows(bool shown);
    void CompleteProgram();
    void SendSetEntry();
    void SetLine(const std::string& line);
    void ResetModem();
    void ResetWaitTick();
    void ProgramTimeout();
    void RearmForNextUnit(bool nextLongId);
    void AbandonPartialUnit();
    int16_t setCount = 0;
    std::vector<ModemParameter> setList;
    bool typeMismatch = false;
    int16_t resetTicks = 0;

    int32_t writeBase = 0;
    int32_t writeLast = kEepromImageSize - 1;
    EeWriteAnswer eeWrite;

private:
    bool ValidUserParameters();
    void StartOperation();
    void SendVersionRequest();
    void StartParameterListing();
    void VersionLine(const std::string& line);
    void ParameterLine(const std::string& line);
    void CompleteRead(bool partial);
    void InvalidMode();
    void GiveUp(const char* message);
    void ListingTimeOut();
    void timerResponse_Timer();
    void timerDelay_Timer();

    // What the read tells the window.
    void ReadProgress(int32_t count, int32_t total) override;
    void RestartReadTimeOut() override;
    void ImageRead() override;
    void ListingRead() override;
};

// The software version a banner line gives: the number of the two characters
// after the first "v" that follows the first "(" (0 when there is none).
double BannerSoftwareVersion(std::string_view banner);

} // namespace zelt
