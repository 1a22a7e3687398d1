/*
 * Asks the modem on the primary port for its version banner and shows the reply in the window. OK,
 * pressed by the user or by timerDelay when autoStart is set, sends "?" and enters the waiting
 * state; the first line containing "$$" ends it. Without such a line timerResponse resends, then
 * reports the failure and unloads. After a reply the window stays open, and OK can ask again.
 */
#include "programming/formverreqst.h"

#include "comm/classcomm.h"
#include "core/messageservice.h"
#include "comm/textcommands.h"
#include "core/textutil.h"
#include "programming/modemreading.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "shell/windowinterfaces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelt {

namespace {
constexpr const char* kDesignUpper = "Put modem in setup mode.";
constexpr const char* kDesignLower = "Connect cable and supply power.";
} // namespace

formVerReqst::formVerReqst()
{
    setObjectName(QStringLiteral("formVerReqst"));
    SetCaption(QStringLiteral("Version Request"));
    SetPositionIn16Bits(true);

    auto* layout = new QVBoxLayout(this);
    // The reference to the pointer makes the loop fill the member array itself.
    for (QLabel*& label : labelRead) {
        label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(300);
        layout->addWidget(label);
    }
    buttonOK = new QPushButton(QStringLiteral("&OK"), this);
    buttonClose = new QPushButton(QStringLiteral("&Close"), this);
    buttonOK->setDefault(true);
    connect(buttonOK, &QPushButton::clicked, this, [this] { buttonOK_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buttonOK);
    buttons->addWidget(buttonClose);
    buttons->addStretch();
    layout->addLayout(buttons);

    timerDelay.SetOnTimer([this] { timerDelay_Timer(); });
    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
}

void formVerReqst::Form_Load()
{
    ChildForm::Form_Load();
    state = kVerIdle;
    // Controls last for the whole run: back to their design values.
    labelRead[0]->setText(QString::fromLatin1(kDesignUpper));
    labelRead[1]->setText(QString::fromLatin1(kDesignLower));
    timerDelay.SetEnabled(false);
    timerResponse.SetEnabled(false);
    PrimaryPort().RegisterForRxCrLf(*this, false);
    if (autoStart) RestartTimer(timerDelay);
}

void formVerReqst::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel);
    if (cancel) return;
    timerDelay.SetEnabled(false);
    timerResponse.SetEnabled(false);
    state = kVerIdle;
    // autoStart holds for one opening; an opener has to set it again before the next load.
    autoStart = false;
    PrimaryPort().DeRegisterForAll(*this);
    PrimaryPort().RestoreSettings(false);
}

void formVerReqst::Form_Activate() { ForcePrimaryPortFormat(); }

void formVerReqst::buttonOK_Click()
{
    labelRead[0]->setText(QStringLiteral("Reading Modem's Version"));
    labelRead[1]->clear();
    SendModemCommand("?");
    state = kVerWaiting;
    RestartTimer(timerResponse);
    // Pressing OK during a wait starts over with a full set of resends.
    retries = 0;
}

void formVerReqst::buttonClose_Click() { Unload(); }

void formVerReqst::RxCrLfData(std::string rxStr)
{
    // Checked on the raw line: an echoed "?" or other text without "$$" leaves the time-out
    // running, and a banner outside a wait is ignored.
    if (state != kVerWaiting || rxStr.find("$$") == std::string::npos) return;
    timerResponse.SetEnabled(false);
    const std::string line = CleanReplyLine(rxStr);
    labelRead[0]->clear();
    ShowModemVersion(line);
    labelRead[1]->setText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    state = kVerIdle;
}

void formVerReqst::timerDelay_Timer()
{
    // Returns before the timer is disabled, so the automatic start is not cancelled while another
    // window is in front.
    if (!IsActiveChild()) return;
    timerDelay.SetEnabled(false);
    // If the user has already pressed OK, the request in flight is left alone.
    if (state == kVerIdle) buttonOK_Click();
}

void formVerReqst::timerResponse_Timer()
{
    // While another window is active, no resend is sent or counted.
    if (!IsActiveChild()) return;
    timerResponse.SetEnabled(false);
    if (state != kVerWaiting) return;
    // Counts resends only: the request from buttonOK_Click comes on top of kMaxResends.
    if (retries >= kMaxResends) {
        // Set before the message, so that a banner arriving late is not taken as a reply.
        state = kVerIdle;
        ShowMessage("Modem not responding to Version Request!");
        Unload();
        return;
    }
    ++retries;
    SendModemCommand("?");
    timerResponse.SetEnabled(true);
    StepTestNumber(true);
}

} // namespace zelt
