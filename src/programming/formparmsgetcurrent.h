// The current-parameters reader: a small window that other windows open when
// they need the connected modem's configuration. It reads the 384-byte EEPROM
// image into UnitParms and the named FLASH parameters into UserParms (or one
// of the two, as `currParmsMode` asks) and, when it closes for whatever
// reason, calls UpdateParms on every registered listener that is still loaded.
// The image and the listing are read by a ParmsReadEngine, as in the
// read/write window; what a silent step does next is the reader's own.
#pragma once

#include "comm/commclient.h"
#include "model/eepromimage.h"
#include "programming/parmsreadengine.h"
#include "shell/formtimer.h"
#include "shell/childform.h"
#include "shell/programmingmodes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zelt {

// What a window offers to hear the reader's answer.
class ParmsListener {
public:
    // True while the window is loaded; an unloaded listener is skipped.
    virtual bool ListenerLoaded() const = 0;
    // The reader has closed; parmsWereFound is True when the FLASH
    // configuration was taken over into UserParms.
    virtual void UpdateParms(bool parmsWereFound) = 0;

protected:
    ~ParmsListener() = default;
};

enum CurrentParmsState : int32_t {
    kCurrIdle = 0,
    kCurrEeprom = 1, // MEMREAD 000 180 sent
    kCurrFlash = 2,  // "GET *" (or DWC 000 130) sent
};

class formParmsGetCurrent : public ChildForm, public CommClient, private ParmsReadOwner {
    Q_OBJECT
    Q_PROPERTY(int currParmsMode MEMBER currParmsMode)

public:
    formParmsGetCurrent();

    // What the next read covers, a CurrentParmsMode. Read at load and never
    // reset; another value repeats the previous read's steps.
    int32_t currParmsMode = kCurrImageAndConfig;

    // Appends the window unless it is already listed; true when the list is
    // not empty afterwards.
    bool RegisterForParms(ParmsListener& listener);
    // Removes the window; true when it was listed.
    bool DeRegisterForParms(ParmsListener& listener);

    // The reader keeps no settings: it is centred each time it loads.
    void RestoreFormParameters(const std::string&, const std::string&) override {}
    void SaveFormParameters(const std::string&, const std::string&) override {}

    // Forces the primary port to transmit mode 7, 9600 baud 8N1.
    Q_INVOKABLE void Form_Activate() override;
    void RxCrLfData(std::string rxStr) override;
    void buttonCancel_Click();

    // --- controls ---
    QLabel* labelGetSettings = nullptr;
    QProgressBar* panelPercent = nullptr;
    QPushButton* buttonCancel = nullptr;
    FormTimer timerDelay{250};
    FormTimer timerResponse{2000};

    // --- for tests ---
    int32_t State() const { return state; }
    bool ParmsWereFound() const { return parmsWereFound; }
    const EepromImage& Image() const { return image; }
    size_t ListenerCount() const { return listeners.size(); }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void StartEepromStep();
    void ReadModemConfig();
    void EepromLine(const std::string& line);
    void TakeOverConfig();
    void timerDelay_Timer();
    void timerResponse_Timer();
    void NotifyListeners();

    // What the read tells the window.
    void ReadProgress(int32_t count, int32_t total) override;
    void RestartReadTimeOut() override;
    void ImageRead() override;
    void ListingRead() override;

    std::vector<ParmsListener*> listeners;
    // The listeners to call once the window has unloaded.
    std::vector<ParmsListener*> toNotify;
    bool notifyPending = false;
    int32_t state = kCurrIdle;
    bool readEeprom = false;
    bool readFlash = false;
    EepromImage image{};
    ParmsReadEngine reading{image, *this};
    bool parmsWereFound = false;
};

// A new reading for `listener`: a reader still open is closed (its reading
// abandoned), the listener is registered and, when a mode is given, the
// reader's mode set. Returns the reader for the caller to show once its own
// state is set, or nullptr when the program has none.
formParmsGetCurrent* PrepareCurrentParmsRead(ParmsListener& listener, std::optional<int32_t> mode = std::nullopt);

} // namespace zelt
