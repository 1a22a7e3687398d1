#include "programming/formparmsgetcurrent.h"

#include "comm/classcomm.h"
#include "core/messageservice.h"
#include "comm/textcommands.h"
#include "core/textutil.h"
#include "model/configrecord.h"
#include "model/modemparameters.h"
#include "model/transceiverrecord.h"
#include "programming/modemreading.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "shell/windowinterfaces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelt {

namespace {
// The FLASH configuration dump asked for when "GET *" brings nothing.
constexpr int32_t kDwcCount = 0x130;
constexpr const char* kEepromLabel = "Reading Current EEPROM Parameters...";
} // namespace

formParmsGetCurrent::formParmsGetCurrent()
{
    setObjectName(QStringLiteral("formParmsGetCurrent"));
    SetCaption(QStringLiteral("Read Current Parameters"));

    labelGetSettings = new QLabel(QString::fromLatin1(kEepromLabel), this);
    labelGetSettings->setAlignment(Qt::AlignCenter);
    labelGetSettings->setMinimumWidth(280);
    panelPercent = new QProgressBar(this);
    panelPercent->setRange(0, 100);
    panelPercent->setValue(0);
    buttonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttonCancel->setDefault(true);
    connect(buttonCancel, &QPushButton::clicked, this, [this] { buttonCancel_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buttonCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelGetSettings);
    layout->addWidget(panelPercent);
    layout->addLayout(buttons);

    timerDelay.SetOnTimer([this] { timerDelay_Timer(); });
    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
    // The listeners hear of the end once the window is fully unloaded, so one
    // that opens the reader again from its callback finds it closed.
    connect(this, &ChildForm::FormUnloaded, this, [this] { NotifyListeners(); });
}

// --- listeners ---

bool formParmsGetCurrent::RegisterForParms(ParmsListener& listener)
{
    if (std::find(listeners.begin(), listeners.end(), &listener) == listeners.end())
        listeners.push_back(&listener);
    return !listeners.empty();
}

bool formParmsGetCurrent::DeRegisterForParms(ParmsListener& listener)
{
    const auto it = std::find(listeners.begin(), listeners.end(), &listener);
    if (it == listeners.end()) return false;
    listeners.erase(it);
    return true;
}

void formParmsGetCurrent::NotifyListeners()
{
    if (!notifyPending) return;
    notifyPending = false;
    const std::vector<ParmsListener*> snapshot = std::move(toNotify);
    toNotify.clear();
    const bool found = parmsWereFound;
    for (ParmsListener* listener : snapshot)
        if (listener->ListenerLoaded()) listener->UpdateParms(found);
}

// --- life of the window ---

void formParmsGetCurrent::Form_Load()
{
    ChildForm::Form_Load();
    CenterOverMainWindow(*this);
    labelGetSettings->setText(QString::fromLatin1(kEepromLabel));
    panelPercent->setValue(0);
    PrimaryPort().RegisterForRxCrLf(*this, false);
    state = kCurrIdle;
    parmsWereFound = false;
    switch (currParmsMode) {
    case kCurrImageAndConfig:
        readEeprom = readFlash = true;
        break;
    case kCurrImageOnly:
        readEeprom = true;
        readFlash = false;
        break;
    case kCurrConfigOnly:
        readEeprom = false;
        readFlash = true;
        break;
    default:
        break; // the previous read's steps
    }
    timerDelay.SetEnabled(true);
}

void formParmsGetCurrent::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel);
    if (cancel) return;
    timerDelay.SetEnabled(false);
    timerResponse.SetEnabled(false);
    state = kCurrIdle;
    PrimaryPort().DeRegisterForAll(*this);
    image.fill(0);
    // The list is emptied now; the calls come from this snapshot.
    toNotify = std::move(listeners);
    listeners.clear();
    notifyPending = true;
}

void formParmsGetCurrent::Form_Activate() { ForcePrimaryPortFormat(); }

void formParmsGetCurrent::buttonCancel_Click() { Unload(); }

// --- steps ---

void formParmsGetCurrent::StartEepromStep()
{
    labelGetSettings->setText(QString::fromLatin1(kEepromLabel));
    state = kCurrEeprom;
    reading.StartImageRead();
}

void formParmsGetCurrent::ReadModemConfig()
{
    labelGetSettings->setText(QStringLiteral("Reading \r\nModem Config Parameters..."));
    state = kCurrFlash;
    reading.StartListing();
}

// --- reply lines ---

void formParmsGetCurrent::RxCrLfData(std::string rxStr)
{
    const std::string line = CleanReplyLine(rxStr);
    if (state == kCurrEeprom)
        EepromLine(line);
    else if (state == kCurrFlash)
        reading.ListingLine(line);
}

void formParmsGetCurrent::EepromLine(const std::string& line)
{
    // Every line counts as one of the sixteen.
    if (!reading.ImageLine(line)) reading.CountImageLine();
}

// --- what the read tells the window ---

void formParmsGetCurrent::ReadProgress(int32_t count, int32_t total) { SetPercent(*panelPercent, count, total); }

void formParmsGetCurrent::RestartReadTimeOut() { RestartTimer(timerResponse); }

void formParmsGetCurrent::ImageRead()
{
    DecodeUnitImage(image);
    timerDelay.SetEnabled(true);
}

void formParmsGetCurrent::ListingRead()
{
    timerResponse.SetEnabled(false);
    parmsWereFound = true;
    reading.ReportUnknownNames();
    TakeOverConfig();
    ShowUnitId(static_cast<double>(UserParms.Flash.LongId));
    Unload();
}

void formParmsGetCurrent::TakeOverConfig()
{
    ParametersToConfig(UserParms, ModemParameterTable);
    if (ProgramShell* shell = Shell()) {
        if (RadioParmsEditor* editor = shell->Catalog().Find<RadioParmsEditor>()) editor->UpdateChanges();
    }
    TakeUploadFileName();
}

// --- timers (they act only while the reader is the active window) ---

void formParmsGetCurrent::timerDelay_Timer()
{
    if (!IsActiveChild()) return;
    timerDelay.SetEnabled(false);
    if (state == kCurrIdle) {
        if (readEeprom) {
            StartEepromStep();
        } else if (readFlash) {
            ReadModemConfig();
        } else {
            panelPercent->setValue(0);
            StepTestNumber(false);
        }
    } else if (state == kCurrEeprom) {
        // Said once, as the image step ends. A blank EEPROM is what a new
        // board on the production line carries: it is not reported (and its
        // first write asks nothing).
        if (UnitImageCheck == EepromImageCheck::Mismatched) {
            ReportChecksumMismatch();
            // The reader may have been closed while the message was up.
            if (state != kCurrEeprom) return;
        }
        if (!readFlash) {
            Unload();
            return;
        }
        ReadModemConfig();
    }
}

void formParmsGetCurrent::timerResponse_Timer()
{
    if (!IsActiveChild()) return;
    timerResponse.SetEnabled(false);
    if (state == kCurrEeprom) {
        if (!reading.ResendsLeft()) {
            ShowMessage("Unit not responding to EEPROM Read!", MessageIcon::Critical, MessageButtons::Ok, "Error");
            Unload();
            return;
        }
        // The lines counted and the image so far are kept.
        panelPercent->setValue(0);
        labelGetSettings->setText(QString::fromLatin1(kEepromLabel));
        reading.ResendImageRead();
    } else if (state == kCurrFlash) {
        // Only a line that names a known parameter shows the modem is listing them.
        if (reading.LineCount() > 0) {
            // The listing stopped before its end: take over what came.
            parmsWereFound = true;
            ShowMessage(kPartialListingMessage, MessageIcon::Information, MessageButtons::Ok, "Error");
            reading.ReportUnknownNames();
            TakeOverConfig();
            Unload();
        } else if (reading.ResendsLeft()) {
            // The configuration dump instead; its lines are taken as the listing's.
            panelPercent->setValue(0);
            labelGetSettings->setText(QStringLiteral("Reading Current FLASH Config..."));
            reading.Resend([] { SendDwcCommand(0, kDwcCount); });
        } else {
            ShowMessage("Unit not responding to FLASH Config Read!", MessageIcon::Critical, MessageButtons::Ok,
                        "Error");
            Unload();
        }
    }
}

formParmsGetCurrent* PrepareCurrentParmsRead(ParmsListener& listener, std::optional<int32_t> mode)
{
    formParmsGetCurrent* reader = FindProgramWindow<formParmsGetCurrent>();
    if (reader == nullptr) return nullptr;
    if (reader->loaded) reader->Unload();
    reader->RegisterForParms(listener);
    if (mode) reader->currParmsMode = *mode;
    return reader;
}

} // namespace zelt
