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
constexpr int32_t kImageLines = 16;
// The progress of the parameter listing counts against this many names.
constexpr int32_t kListedParameters = 94;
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
    case 0:
        readEeprom = readFlash = true;
        break;
    case 1:
        readEeprom = true;
        readFlash = false;
        break;
    case 2:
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

void formParmsGetCurrent::RestartResponseTimer()
{
    timerResponse.SetEnabled(false);
    timerResponse.SetEnabled(true);
}

void formParmsGetCurrent::StartEepromStep()
{
    image.fill(0);
    labelGetSettings->setText(QString::fromLatin1(kEepromLabel));
    SendMemReadCommand(0, kEepromImageSize);
    state = kCurrEeprom;
    RestartResponseTimer();
    retries = 0;
}

void formParmsGetCurrent::ReadModemConfig()
{
    panelPercent->setValue(0);
    StepTestNumber(false);
    lineCount = 0;
    labelGetSettings->setText(QStringLiteral("Reading \r\nModem Config Parameters..."));
    unknownNames.clear();
    paramLineSeen = false;
    SendGetAllCommand();
    state = kCurrFlash;
    RestartResponseTimer();
    retries = 0;
}

// --- reply lines ---

void formParmsGetCurrent::RxCrLfData(std::string rxStr)
{
    const std::string line = CleanReplyLine(rxStr);
    if (state == kCurrEeprom)
        EepromLine(line);
    else if (state == kCurrFlash)
        FlashLine(line);
}

void formParmsGetCurrent::EepromLine(const std::string& line)
{
    if (StoreImageReplyLine(line, image)) {
        timerResponse.SetEnabled(false);
        retries = 0;
    }
    // Every line counts as one of the sixteen.
    ++lineCount;
    SetPercent(*panelPercent, lineCount, kImageLines);
    if (lineCount >= kImageLines) {
        DecodeEepromImage(UnitParms, image);
        timerDelay.SetEnabled(true);
    }
    timerResponse.SetEnabled(true);
}

void formParmsGetCurrent::FlashLine(const std::string& line)
{
    timerResponse.SetEnabled(false);
    // Only a line that names a known parameter shows the modem is listing them.
    if (!line.empty() && StoreListedParameter(line, unknownNames)) {
        paramLineSeen = true;
        ++lineCount;
        SetPercent(*panelPercent, lineCount, kListedParameters);
    }
    if (line.find("USE_AUTODEV") == std::string::npos) {
        timerResponse.SetEnabled(true);
        return;
    }
    parmsWereFound = true;
    ShowUnknownNames();
    TakeOverConfig();
    ShowUnitId(static_cast<double>(UserParms.Flash.LongId));
    Unload();
}

void formParmsGetCurrent::ShowUnknownNames()
{
    if (!unknownNames.empty())
        ShowMessage("Unknown Parameters were Found!\r\n" + unknownNames, MessageIcon::Information, MessageButtons::Ok,
                    "Unknown Parameters");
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
        panelPercent->setValue(0);
        StepTestNumber(false);
        lineCount = 0;
        if (readEeprom)
            StartEepromStep();
        else if (readFlash)
            ReadModemConfig();
    } else if (state == kCurrEeprom) {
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
        if (retries >= kMaxResends) {
            ShowMessage("Unit not responding to EEPROM Read!", MessageIcon::Critical, MessageButtons::Ok, "Error");
            Unload();
            return;
        }
        ++retries;
        panelPercent->setValue(0);
        labelGetSettings->setText(QString::fromLatin1(kEepromLabel));
        SendMemReadCommand(0, kEepromImageSize);
        RestartResponseTimer();
        StepTestNumber(true);
    } else if (state == kCurrFlash) {
        if (paramLineSeen) {
            // The listing stopped before its end: take over what came.
            parmsWereFound = true;
            ShowMessage("The expected number of parameters were not received!", MessageIcon::Information,
                        MessageButtons::Ok, "Error");
            ShowUnknownNames();
            TakeOverConfig();
            Unload();
        } else if (retries < kMaxResends) {
            ++retries;
            panelPercent->setValue(0);
            labelGetSettings->setText(QStringLiteral("Reading Current FLASH Config..."));
            SendDwcCommand(0, kDwcCount);
            RestartResponseTimer();
            StepTestNumber(true);
        } else {
            ShowMessage("Unit not responding to FLASH Config Read!", MessageIcon::Critical, MessageButtons::Ok,
                        "Error");
            Unload();
        }
    }
}

} // namespace zelt
