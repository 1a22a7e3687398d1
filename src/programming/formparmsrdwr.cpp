/*
 * Runs one read or write operation on the connected modem as a chain of states. OK, or timerDelay
 * on an automatic start, sends "?"; the banner leads to the EEPROM image read, then the parameter
 * listing, then CompleteRead, while the EEPROM write modes branch off right after the banner. The
 * variable state decides both where a reply line goes and what a time-out does, so it must change
 * with each request. The caller sets parmsMode and autoStart before the window loads, because
 * Form_Load acts on them and Form_Unload clears them. Operations end in Finish, which unloads the
 * window or, in Program mode, prepares it for the next unit.
 */
#include "programming/formparmsrdwr.h"

#include "comm/classcomm.h"
#include "core/hexcodec.h"
#include "core/messageservice.h"
#include "comm/textcommands.h"
#include "core/textutil.h"
#include "shell/editorcontrols.h"
#include "model/channelfreqs.h"
#include "model/configrecord.h"
#include "model/conversions.h"
#include "model/modemparameters.h"
#include "model/transceiverrecord.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "shell/windowinterfaces.h"
#include "programming/modemreading.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace zelt {

namespace {
constexpr const char* kDesignCaption = "Connect serial cable to Unit using\nSetup Cable and supply power";
constexpr const char* kReadWriteTitle = "Parameters Read/Write";

// The "Reading ..." label of each mode.
const char* ModeLabel(int32_t mode)
{
    switch (mode) {
    case kReadParms:
        return "RF EEPROM Parameters...";
    case kReadAllParms:
    case kCopyAllParms:
        return "All Parameters...";
    case kCopyCurrentParms:
    case kWriteDefaultEeprom:
    case kWriteTempTable:
        return "Current Parameters...";
    // Modes without a case of their own, such as kCopyParms and kProgramParms, get this general
    // text.
    default:
        return "Parameters...";
    }
}

} // namespace

// Takes the version from the first "v" after the first "(", reading at most two characters: "(v12"
// gives 12 and "(v3)" gives 3, since parsing stops at the bracket. A banner without "(" or "v", or
// with no digits after it, gives 0, so 0 also means unknown.
double BannerSoftwareVersion(std::string_view banner)
{
    const size_t paren = banner.find('(');
    if (paren == std::string_view::npos) return 0;
    const size_t v = banner.find('v', paren);
    if (v == std::string_view::npos) return 0;
    const std::string_view digits = v + 1 < banner.size() ? banner.substr(v + 1, 2) : std::string_view();
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

QString formParmsRdWr::ModeCaption(int32_t mode)
{
    // By mode, from kReadParms on.
    static constexpr const char* kCaptions[] = {
        "Read Parameters",          "Copy Parameters",     "Read All Parameters",
        "Copy All Parameters",      "Copy Current Parameters", "Program Parameters",
        "Copy Default Parameters",  "Write Default EEPROM Parameters", "Write Temp Table Only",
    };
    // The captions are picked by position, so adding a mode without a caption stops the build.
    // Only the number is checked: the order must be kept in step with the mode values by hand.
    static_assert(std::size(kCaptions) == kWriteTempTable - kReadParms + 1);
    // The first mode, kReadParms, maps to index 0. An empty string marks a mode out of range, and
    // Form_Load relies on that to refuse it.
    return IsParmsMode(mode) ? QString::fromLatin1(kCaptions[mode - kReadParms]) : QString();
}

formParmsRdWr::formParmsRdWr()
{
    setObjectName(QStringLiteral("formParmsRdWr"));
    SetCaption(ModeCaption(1));
    SetPositionIn16Bits(true);

    labelRdWr = new QLabel(QString::fromLatin1(kDesignCaption), this);
    labelRdWr->setAlignment(Qt::AlignCenter);
    labelRdWr->setMinimumWidth(320);
    panelPercent = new QProgressBar(this);
    panelPercent->setRange(0, 100);
    panelPercent->setValue(0);
    buttonOK = new QPushButton(QStringLiteral("&OK"), this);
    buttonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttonOK->setDefault(true);
    connect(buttonOK, &QPushButton::clicked, this, [this] { buttonOK_Click(); });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { buttonCancel_Click(); });

    labelLongID = new QLabel(QStringLiteral("Long I&D:"), this);
    textLongId = NewNumberBox(this, QStringLiteral("textLongId"), kLongIdBoxDesign);
    textLongId->setEnabled(false);
    labelLongID->setBuddy(textLongId->TextEntry());
    MakeDragBox(textLongId);
    connect(textLongId, &Valtrix::Change, this, [this] { ShowShortId(textShortId, textLongId); });
    labelShortID = new QLabel(QStringLiteral("Short ID:"), this);
    textShortId = new QLineEdit(this);
    textShortId->setObjectName(QStringLiteral("textShortId"));
    labelShortID->setBuddy(textShortId);
    labelComment = new QLabel(QStringLiteral("Commen&t:"), this);
    textComment = new QLineEdit(this);
    textComment->setObjectName(QStringLiteral("textComment"));
    labelComment->setBuddy(textComment);
    SelectAllOnFocus(textComment);
    auto* unitRows = new QGridLayout;
    unitRows->addWidget(labelLongID, 0, 0);
    unitRows->addWidget(textLongId, 0, 1);
    unitRows->addWidget(labelShortID, 1, 0);
    unitRows->addWidget(textShortId, 1, 1);
    unitRows->addWidget(labelComment, 2, 0);
    unitRows->addWidget(textComment, 2, 1);
    ShowProgramRows(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buttonOK);
    buttons->addWidget(buttonCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelRdWr);
    layout->addLayout(unitRows);
    layout->addWidget(panelPercent);
    layout->addLayout(buttons);

    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
    timerDelay.SetOnTimer([this] { timerDelay_Timer(); });
}

// --- life of the window ---

void formParmsRdWr::Form_Load()
{
    ChildForm::Form_Load();
    operationDone = false;
    eepromWritten = false;
    state = kRdWrIdle;
    retries = 0;
    eeWrite.Reset();
    // Controls last for the whole run: back to their design values.
    labelRdWr->setText(QString::fromLatin1(kDesignCaption));
    labelCaption = labelRdWr->text();
    panelPercent->setRange(0, 100);
    panelPercent->setValue(0);
    buttonOK->setEnabled(true);
    buttonCancel->setEnabled(true);
    ResetNumberBox(textLongId, kLongIdBoxDesign);
    textComment->clear();
    typeMismatch = false;

    // The mode is checked before the port registration and the automatic start, so an invalid one
    // closes the window with no operation begun.
    const QString caption = ModeCaption(parmsMode);
    if (caption.isEmpty()) {
        InvalidMode();
        return;
    }
    SetCaption(caption);
    if (parmsMode == kProgramParms)
        LoadProgramMode();
    else
        ShowProgramRows(false);

    PrimaryPort().RegisterForRxCrLf(*this, false);
    EepromImage_.fill(0);
    // The first timerDelay tick finds the state idle and calls buttonOK_Click, so an automatic
    // start takes the same path as the technician's click.
    if (autoStart) {
        timerDelay.SetEnabled(false);
        timerDelay.SetEnabled(true);
    }
}

void formParmsRdWr::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel);
    // A refused unload must leave the operation running, so nothing is torn down before this test.
    if (cancel) return;
    timerResponse.SetEnabled(false);
    timerDelay.SetEnabled(false);
    // Both settings last for one showing of the window; the next caller has to set them again.
    autoStart = false;
    parmsMode = kNoParmsMode;
    state = kRdWrIdle;
    PrimaryPort().DeRegisterForAll(*this);
    // The unit's ID and comment go on display only after an operation that got far enough to set
    // operationDone; a cancelled or silent one leaves the display as it was.
    if (operationDone) ShowUnitId(static_cast<double>(UserParms.Flash.LongId), UserParms.Flash.Comment);
    EepromImage_.fill(0);
    PrimaryPort().RestoreSettings(false);
}

void formParmsRdWr::Form_Activate() { ForcePrimaryPortFormat(); }

// Unloads the window, so callers return straight after it and touch no more of the operation's
// state.
void formParmsRdWr::InvalidMode()
{
    ShowMessage("Invalid Read/Write Mode!!!", MessageIcon::Critical, MessageButtons::Ok, kReadWriteTitle);
    Unload();
}

void formParmsRdWr::buttonCancel_Click()
{
    ForcePrimaryPortFormat();
    Unload();
}

// --- OK and the start of an operation ---

void formParmsRdWr::buttonOK_Click()
{
    PrimaryPort().RegisterForRxCrLf(*this, false);
    StepTestNumber(false);
    // Bytes of the previous unit must not remain in the image, as Program mode keeps the window
    // open from one unit to the next.
    EepromImage_.fill(0);
    typeMismatch = false;
    labelRdWr->setText(QStringLiteral("Reading \n") + QString::fromLatin1(ModeLabel(parmsMode)));
    if (parmsMode == kProgramParms) buttonOK->setEnabled(false);
    // These three modes depend on the user's parameters, so the check comes before the first
    // request goes out; the other modes start without it.
    if ((parmsMode == kCopyParms || parmsMode == kCopyAllParms || parmsMode == kProgramParms) &&
        !ValidUserParameters()) {
        // Nothing started: OK stays usable once the parameters are put right.
        buttonOK->setEnabled(true);
        return;
    }
    StartOperation();
}

// The user's parameters must pass the frequency check before they go to a
// modem; the editor or the check has told the technician what is wrong.
bool formParmsRdWr::ValidUserParameters()
{
    ProgramShell* shell = Shell();
    if (shell != nullptr) {
        // When the editor is open its SaveChanges gives the verdict alone, and the frequency check
        // below is not run.
        if (RadioParmsEditor* editor = shell->Catalog().FindLoaded<RadioParmsEditor>()) return editor->SaveChanges();
    }
    if (shell != nullptr && shell->Catalog().IsLoaded("formProdTest")) {
        // With the production test loaded, the radio type and range come from TransceiverParms.
        // They are copied before the check so that it judges the right radio, and they stay in
        // UserParms even if the check then fails.
        UserParms.Eeprom.RadioType = TransceiverParms.RadioType;
        UserParms.Eeprom.RadioRange = TransceiverParms.RadioRange;
    }
    const int16_t result = ValidateChannelFreqs(UserParms, true);
    // The value -1 means that no frequency is in error. Any other result is handed unchanged to
    // the editor, which is opened to select the entry concerned.
    if (result == -1) return true;
    if (shell != nullptr) {
        if (RadioParmsEditor* editor = shell->Catalog().OpenFor<RadioParmsEditor>())
            editor->SelectFrequencyInError(result);
    }
    return false;
}

void formParmsRdWr::StartOperation()
{
    panelPercent->setValue(0);
    SendVersionRequest();
    state = kRdWrVersion;
    // The interval and the resend count are set anew for each operation, so nothing left by an
    // earlier one shortens or lengthens this wait.
    timerResponse.SetInterval(kResponseMs);
    RestartResponseTimer();
    retries = 0;
}

void formParmsRdWr::SendVersionRequest() { SendModemCommand("?"); }

void formParmsRdWr::RestartResponseTimer() { RestartTimer(timerResponse); }

void formParmsRdWr::SetProgress(int32_t count, int32_t total) { SetPercent(*panelPercent, count, total); }

// --- reply lines ---

void formParmsRdWr::RxCrLfData(std::string rxStr)
{
    const std::string line = CleanReplyLine(rxStr);
    switch (state) {
    case kRdWrVersion:
        VersionLine(line);
        break;
    case kRdWrImage:
        // A line the engine does not accept as image data is simply passed over here, whereas the
        // current-parameters reader counts it as one of its sixteen.
        reading.ImageLine(line);
        break;
    case kRdWrParameters:
        ParameterLine(line);
        break;
    case kRdWrSetting:
    case kRdWrSaving:
    case kRdWrWriteBlock:
    case kRdWrEeWrite:
    case kRdWrMemRestore:
        ProgrammingLine(line);
        break;
    // Lines that arrive while idle, before a checksum retry or during the reset states are
    // dropped.
    default:
        break;
    }
}

void formParmsRdWr::VersionLine(const std::string& line)
{
    // Other lines leave the response timer running, so an echo or a late reply cannot pass for the
    // modem's answer.
    if (line.find("Quarvonix") == std::string::npos) return;
    timerResponse.SetEnabled(false);
    ModemSoftwareVersion = BannerSoftwareVersion(line);
    ShowModemVersion(line);
    // These modes need neither the unit's image nor its listing. The software version has been
    // stored by now, so it is available to them as well.
    if (IsEepromWriteMode(parmsMode)) {
        CompleteOtherMode();
        return;
    }
    // The state changes before the request goes out, so the first reply is already routed to the
    // image reader. StartParameterListing keeps the same order.
    state = kRdWrImage;
    reading.StartImageRead();
}

void formParmsRdWr::StartParameterListing()
{
    labelRdWr->setText(QStringLiteral("Reading \nModem Config Parameters..."));
    state = kRdWrParameters;
    reading.StartListing();
}

void formParmsRdWr::ParameterLine(const std::string& line)
{
    // Empty lines and late replies to earlier commands neither count nor
    // restart the response timer.
    if (line.empty() || IsReplyLine(line)) return;
    reading.ListingLine(line);
}

// --- what the read tells the window ---

void formParmsRdWr::ReadProgress(int32_t count, int32_t total) { SetProgress(count, total); }

void formParmsRdWr::RestartReadTimeOut() { RestartResponseTimer(); }

// The listing follows at once; the image's checksum is not judged until CompleteRead.
void formParmsRdWr::ImageRead() { StartParameterListing(); }

void formParmsRdWr::ListingRead()
{
    // The timer is stopped before any message can appear, otherwise a time-out could act on a
    // listing that has already ended.
    timerResponse.SetEnabled(false);
    operationDone = true;
    reading.ReportUnknownNames();
    CompleteRead(false);
}

// --- completion ---

// The end of the read in every mode that reads the image. The two reads take
// the image (and Read Parameters the listed parameters) into the user's
// configuration; a partial listing shows no completion message of its own
// (the caller reports it). The other modes go on.
void formParmsRdWr::CompleteRead(bool partial)
{
    if (!IsParmsMode(parmsMode)) {
        InvalidMode();
        return;
    }
    // Every mode that read the image says when it fails its checksum, a blank
    // one included: the technician chose to read, copy to or program this unit.
    if (CheckEepromImage(EepromImage_) != EepromImageCheck::Matched) ReportChecksumMismatch();
    if (parmsMode != kReadParms && parmsMode != kReadAllParms) {
        CompleteOtherMode();
        return;
    }
    DecodeEepromImage(UserParms, EepromImage_);
    if (parmsMode == kReadParms) ParametersToConfig(UserParms, ModemParameterTable);
    if (ProgramShell* shell = Shell()) {
        if (RadioParmsEditor* editor = shell->Catalog().Find<RadioParmsEditor>()) editor->UpdateChanges();
    }
    TakeUploadFileName();
    // An automatic start also ends without this message, so the window closes without waiting for
    // the technician.
    if (!autoStart && !partial)
        ShowMessage(parmsMode == kReadParms ? "Reading Parameters Complete." : "Reading All Parameters Complete.",
                    MessageIcon::Information, MessageButtons::Ok, "Complete");
    // Must be set before Finish, because unloading looks at it to decide whether to show the
    // unit's ID.
    operationDone = true;
    Finish();
}

void formParmsRdWr::Finish()
{
    state = kRdWrIdle;
    timerResponse.SetEnabled(false);
    // Program mode keeps the window open for another unit. In the other modes the loaded test
    // matters after a partial read: CompleteRead has already unloaded the window when
    // ListingTimeOut calls Finish a second time.
    if (parmsMode == kProgramParms)
        RearmForNextUnit(true);
    else if (IsFormLoaded())
        Unload();
}

// --- timers ---

void formParmsRdWr::timerDelay_Timer()
{
    // The timer is left enabled, so the tick is not lost but comes round again once the window is
    // active.
    if (!IsActiveChild()) return;
    if (state == kRdWrIdle) {
        // Stopped before the operation starts, or the next tick would reach ProgrammingDelay
        // during the version request.
        timerDelay.SetEnabled(false);
        buttonOK_Click();
        return;
    }
    ProgrammingDelay();
}

// A step that has had its resends: the message and the end of the operation.
void formParmsRdWr::GiveUp(const char* message)
{
    ShowMessage(message);
    Finish();
}

// While the modem has listed nothing, "GET *" goes again (the label stays);
// once it has, what came is used, or in Program mode the unit is left alone.
void formParmsRdWr::ListingTimeOut()
{
    const bool heard = reading.LineHeard();
    // A true result means the listing was requested again and the wait goes on. Once the resends
    // are used up, control falls through to the message at the end.
    if (!heard && reading.ResendListing()) return;
    if (heard && parmsMode == kProgramParms) {
        AbandonPartialUnit();
        return;
    }
    // Copy Default Parameters does not accept a partial listing: even if some lines came, it ends
    // with the "not responding" message below.
    if (heard && parmsMode != kCopyDefaultParms) {
        operationDone = true;
        CompleteRead(true);
        ShowMessage(kPartialListingMessage, MessageIcon::Information, MessageButtons::Ok, "Error");
        Finish();
        return;
    }
    ShowMessage("Unit not responding to Get Modem Parameters!", MessageIcon::Critical, MessageButtons::Ok, "Error");
    Finish();
}

void formParmsRdWr::timerResponse_Timer()
{
    // Only the active window acts; the time-out waits until it is active again.
    if (!IsActiveChild()) return;
    // Each time-out counts once. A step that sends its request again must also restart the timer,
    // or the operation would wait without end.
    timerResponse.SetEnabled(false);
    switch (state) {
    case kRdWrVersion:
        // The test number counts the resends.
        if (retries < kMaxResends) {
            // The first request is not counted in retries: with a limit of 2 the request would go
            // out three times in all, and the third silence would end the operation.
            SendVersionRequest();
            ++retries;
            RestartResponseTimer();
            StepTestNumber(true);
        } else {
            GiveUp("Modem not responding to Version Request!");
        }
        break;
    case kRdWrImage:
        // A false result means that the image read has no resends left.
        if (!reading.ResendImageRead()) GiveUp("Unit not responding to EEPROM Read!");
        break;
    case kRdWrParameters:
        ListingTimeOut();
        break;
    case kRdWrSetting:
    case kRdWrSaving:
    case kRdWrWriteBlock:
    case kRdWrChecksumRetry:
    case kRdWrReset:
    case kRdWrResetWait:
        ProgrammingTimeout();
        break;
    // In the remaining states, such as idle and kRdWrEeWrite, a response time-out only stops the
    // timer; nothing is sent again from here.
    default:
        break;
    }
}

} // namespace zelt
