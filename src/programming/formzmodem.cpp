#include "programming/formzmodem.h"

#include "core/appmodes.h"
#include "comm/classcomm.h"
#include "core/messageservice.h"
#include "comm/textcommands.h"
#include "core/textutil.h"
#include "shell/editorcontrols.h"
#include "programming/formswmode.h"
#include "programming/modemreading.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "shell/waitdoor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelt {

namespace {
constexpr int kBootWaitMs = 5000;
constexpr int kFirstPollMs = 2000;
constexpr int kPollMs = 1000;
constexpr int kGoMs = 1000;
constexpr int kNextImageMs = 1000;
constexpr int kMaxGoResends = 3;
constexpr int kEsnLength = 6;
// The transfer's status: finished and failed; anything else is running.
constexpr int16_t kTransferDone = 0;
constexpr int16_t kTransferFailed = -1;
constexpr const char* kEsnTitle = "Program ESN?";

struct ImageOption {
    const char* caption;
    int32_t modemImage; // the number sent with "zmodem"
    ProgramFile rememberedName;
};

const std::array<ImageOption, formZmodem::kImageCount>& Images()
{
    static const std::array<ImageOption, formZmodem::kImageCount> images = {{
        {"Program Application Firmware", ModemCode::kApplicationImage, ProgramFile::AppCode},
        {"Program Default Application Firmware", ModemCode::kDefaultApplicationImage, ProgramFile::DefaultAppCode},
        {"Program Test and Tune Firmware", ModemCode::kTestTuneImage, ProgramFile::TestTuneCode},
        {"Program Boot Firmware", ModemCode::kBootImage, ProgramFile::BootCode},
    }};
    return images;
}

formSWMode* CodeSwitchWindow() { return FindProgramWindow<formSWMode>(); }

// The remembered name of an image's file; without a main window, a name of
// this window's own.
std::string& RememberedName(ProgramFile file)
{
    static std::string unshared;
    ProgramShell* shell = Shell();
    return shell != nullptr ? shell->FileName(file) : unshared;
}

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }
} // namespace

std::string ZrqinitHeader()
{
    return std::string("**\x18" "B") + std::string(14, '0') + "\r\x8a\x11";
}

bool IsValidEsn(const std::string& esn)
{
    if (esn.empty() || esn.size() > kEsnLength) return false;
    for (const char c : esn) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte > '~') return false;
    }
    return true;
}

formZmodem::formZmodem()
{
    setObjectName(QStringLiteral("formZmodem"));
    SetCaption(QStringLiteral("Program ZELT Firmware"));

    auto* grid = new QGridLayout;
    for (int i = 0; i <= kEsnOption; ++i) {
        const bool image = i < kImageCount;
        optionProgCode[static_cast<size_t>(i)] = new QRadioButton(
            QString::fromLatin1(image ? Images()[static_cast<size_t>(i)].caption : "Program Electronic Serial Number"),
            this);
        optionProgCode[static_cast<size_t>(i)]->setObjectName(QStringLiteral("optionProgCode%1").arg(i));
        TxtFilename[static_cast<size_t>(i)] = new QLineEdit(this);
        TxtFilename[static_cast<size_t>(i)]->setObjectName(QStringLiteral("TxtFilename%1").arg(i));
        grid->addWidget(optionProgCode[static_cast<size_t>(i)], i, 0);
        grid->addWidget(TxtFilename[static_cast<size_t>(i)], i, 1);
        connect(optionProgCode[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            optionProgCode_Click(i);
        });
        if (!image) continue;
        buttonBrowse[static_cast<size_t>(i)] = new QPushButton(QStringLiteral("&Browse..."), this);
        buttonBrowse[static_cast<size_t>(i)]->setObjectName(QStringLiteral("buttonBrowse%1").arg(i));
        grid->addWidget(buttonBrowse[static_cast<size_t>(i)], i, 2);
        connect(buttonBrowse[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] {
            buttonBrowse_Click(i);
        });
        // A name typed or chosen is remembered; emptying the box keeps the old one.
        connect(TxtFilename[static_cast<size_t>(i)], &QLineEdit::textChanged, this, [i](const QString& text) {
            if (!text.isEmpty()) RememberedName(Images()[static_cast<size_t>(i)].rememberedName) = text.toStdString();
        });
    }
    TxtFilename[kEsnOption]->setMaxLength(kEsnLength);
    TxtFilename[0]->setMinimumWidth(300);

    checkProgAll = new QCheckBox(QStringLiteral("Program All"), this);
    checkProgAll->setObjectName(QStringLiteral("checkProgAll"));
    buttonProgram = new QPushButton(QStringLiteral("&Program"), this);
    buttonProgram->setObjectName(QStringLiteral("buttonProgram"));
    buttonProgram->setDefault(true);
    buttonClose = new QPushButton(QStringLiteral("&Close"), this);
    buttonClose->setObjectName(QStringLiteral("buttonClose"));
    connect(buttonProgram, &QPushButton::clicked, this, [this] { buttonProgram_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkProgAll);
    buttons->addStretch();
    buttons->addWidget(buttonProgram);
    buttons->addWidget(buttonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
}

// --- life of the window ---

void formZmodem::Form_Load()
{
    ChildForm::Form_Load();
    imageIndex = 0;
    inBootCode = false;
    programAllActive = false;
    retries = 0;
    goPending = false;
    transferStarted = false;

    // Field use offers the application image alone.
    for (int i = 1; i <= kEsnOption; ++i) {
        optionProgCode[static_cast<size_t>(i)]->setVisible(ProductionMode);
        optionProgCode[static_cast<size_t>(i)]->setEnabled(false);
        TxtFilename[static_cast<size_t>(i)]->setVisible(ProductionMode);
        TxtFilename[static_cast<size_t>(i)]->setEnabled(ProductionMode);
        if (i < kImageCount) {
            buttonBrowse[static_cast<size_t>(i)]->setVisible(ProductionMode);
            buttonBrowse[static_cast<size_t>(i)]->setEnabled(ProductionMode);
        }
    }
    if (ProductionMode) {
        for (int i = 1; i < kImageCount; ++i) optionProgCode[static_cast<size_t>(i)]->setEnabled(true);
    } else {
        optionProgCode[0]->setChecked(true);
    }
    optionProgCode[0]->setEnabled(false);
    checkProgAll->setVisible(ProductionMode);
    checkProgAll->setEnabled(ProductionMode);

    buttonProgram->setEnabled(false);
    if (formSWMode* codeSwitch = CodeSwitchWindow()) codeSwitch->RegisterForCodeSwitch(this);
    PrimaryPort().RegisterForRxCrLf(*this, false);
    state = kZmBootWait;
    RestartTimer(kBootWaitMs);
}

void formZmodem::Form_Activate()
{
    PrimaryPort().OverrideHandshaking(7, false, 0);
    if (inBootCode) {
        // The window's own line settings, also while a transfer runs: the
        // window active before may have asked for its own, which would
        // otherwise be put on the port at the transfer's end.
        SetPrimaryRate(115200);
        // The ESN is asked for only while the window waits for nothing else.
        // A transfer (it owns the port), the pause before Program All's next
        // image, "setesn" and the closing "go" each go on to their own end
        // with a tick or a reply line; and one "getesn" at a time, since the
        // switch's end can activate the window twice over (once from
        // codeSwitchComplete, once as it comes to the front).
        if (state != kZmIdle && state != kZmBootWait) return;
        state = kZmEsnRead;
        SendGetEsnCommand();
        return;
    }
    formSWMode* codeSwitch = CodeSwitchWindow();
    if (codeSwitch == nullptr) return;
    // The code switch window takes the modem into its boot code and reports
    // through codeSwitchComplete.
    if (!codeSwitch->loaded) codeSwitch->currSwMode = ModemCode::kBoot;
    codeSwitch->Open();
}

void formZmodem::codeSwitchComplete(short codeSwitched)
{
    if (codeSwitched == ModemCode::kNone) {
        if (!IsFormLoaded()) return;
        ShowMessage("Application Code could not be started!", MessageIcon::Critical, MessageButtons::Ok, "Error");
        Unload();
        return;
    }
    if (codeSwitched != ModemCode::kBoot || state != kZmBootWait) return;
    timerResponse.SetEnabled(false);
    if (formSWMode* codeSwitch = CodeSwitchWindow()) codeSwitch->DeRegisterForCodeSwitch(this);
    inBootCode = true;
    const int lastEnabled = ProductionMode ? kEsnOption : 0;
    for (int i = 0; i <= lastEnabled; ++i) optionProgCode[static_cast<size_t>(i)]->setEnabled(true);
    ShowDefaultFileNames();
    if (ProductionMode) SelectOption(0);
    buttonProgram->setEnabled(true);
    buttonProgram->setFocus();
    if (IsActiveChild()) Form_Activate();
}

void formZmodem::ShowDefaultFileNames()
{
    for (int i = 0; i < kImageCount; ++i)
        TxtFilename[static_cast<size_t>(i)]->setText(
            QString::fromStdString(RememberedName(Images()[static_cast<size_t>(i)].rememberedName)));
}

// The technician's close box runs Close (which sends "go 6"); the window goes
// when the boot code has answered or given up. Other unloads go at once.
void formZmodem::Form_QueryUnload(bool& cancel, UnloadMode mode)
{
    ChildForm::Form_QueryUnload(cancel, mode);
    if (cancel || mode != UnloadMode::ControlMenu) return;
    cancel = true;
    buttonClose_Click();
}

void formZmodem::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel);
    if (cancel) return;
    timerResponse.SetEnabled(false);
    // Off the code switch window's list first: closing it must not report a
    // failed switch to a window that is going.
    if (formSWMode* codeSwitch = CodeSwitchWindow()) {
        codeSwitch->DeRegisterForCodeSwitch(this);
        codeSwitch->currSwMode = ModemCode::kNone;
        if (codeSwitch->loaded) codeSwitch->formClose();
    }
    PrimaryPort().DeRegisterForAll(*this);
}

void formZmodem::keyPressEvent(QKeyEvent* event)
{
    if (PressDialogButton(event, buttonProgram, buttonClose)) {
        event->accept();
        return;
    }
    ChildForm::keyPressEvent(event);
}

// --- the technician's controls ---

void formZmodem::SelectOption(int index)
{
    optionProgCode[static_cast<size_t>(index)]->setChecked(true);
    optionProgCode_Click(index);
}

void formZmodem::optionProgCode_Click(int index)
{
    if (index < 0 || index > kEsnOption) return;
    imageIndex = index;
    const std::string text = Text(TxtFilename[static_cast<size_t>(index)]);
    if (!text.empty()) firmwareFile = text;
}

void formZmodem::buttonBrowse_Click(int index)
{
    if (index < 0 || index >= kImageCount) return;
    std::string& remembered = RememberedName(Images()[static_cast<size_t>(index)].rememberedName);
    CMDialog.DialogTitle = "Open Firmware File";
    CMDialog.Filter = "All Files (*.*)|*.*|ZELT Firmware Files (*.ldr)|*.ldr";
    CMDialog.FilterIndex = 2;
    CMDialog.DefaultExt = "ldr";
    CMDialog.Flags = kDialogFileMustExist | kDialogHideReadOnly;
    firmwareFile = remembered;
    CMDialog.InitDir = GetFolderPath(remembered);
    CMDialog.FileName = GetFileNamePart(remembered);
    CMDialog.ClearError();
    if (CMDialog.ShowOpen() != 0 || CMDialog.FileName.empty()) return;
    firmwareFile = CMDialog.FileName;
    TxtFilename[static_cast<size_t>(index)]->setText(QString::fromStdString(firmwareFile));
    remembered = firmwareFile;
}

void formZmodem::buttonProgram_Click()
{
    if (checkProgAll->isChecked() && !programAllActive && imageIndex != kEsnOption) {
        programAllActive = true;
        buttonBrowse[static_cast<size_t>(std::min(imageIndex, kImageCount - 1))]->setEnabled(false);
        buttonProgram->setEnabled(false);
        imageIndex = 0;
        SelectOption(0);
    } else {
        imageIndex = 0;
        for (int i = 0; i <= kEsnOption; ++i) {
            if (optionProgCode[static_cast<size_t>(i)]->isChecked()) {
                imageIndex = i;
                break;
            }
        }
    }

    if (imageIndex == kEsnOption) {
        const std::string esn = Text(TxtFilename[kEsnOption]);
        if (esn.empty()) {
            TxtFilename[kEsnOption]->setFocus();
            return;
        }
        WriteEsn(esn);
        return;
    }

    const std::string file = Text(TxtFilename[static_cast<size_t>(imageIndex)]);
    if (file.empty()) {
        ShowMessage("A file must be selected!", MessageIcon::Exclamation);
        // Program All may have disabled them: the technician chooses the file
        // and goes on from this image.
        for (QPushButton* browse : buttonBrowse) browse->setEnabled(true);
        buttonProgram->setEnabled(true);
        return;
    }
    firmwareFile = file;
    StartTransfer(Images()[static_cast<size_t>(imageIndex)].modemImage);
    buttonBrowse[static_cast<size_t>(imageIndex)]->setEnabled(false);
    buttonProgram->setEnabled(false);
}

// "setesn" for an ESN the modem can take; any other text is refused with
// nothing sent (a blank or line break in it would change the command).
void formZmodem::WriteEsn(const std::string& esn)
{
    if (!IsValidEsn(esn)) {
        ShowMessage("The Electronic Serial Number (ESN) must be 1 to 6 letters, digits or signs, without blanks.",
                    MessageIcon::Information, MessageButtons::Ok, "Illegal ESN...");
        return;
    }
    state = kZmEsnWrite;
    SendSetEsnCommand(esn);
}

void formZmodem::buttonClose_Click()
{
    SendGo(true);
    state = kZmClosing;
    retries = 0;
    RestartTimer(kGoMs);
}

// --- the transfer ---

void formZmodem::StartTransfer(int32_t image)
{
    retries = 0;
    SendModemCommand(image == ModemCode::kTestTuneImage ? std::string("zmodem config")
                                                        : "zmodem " + std::to_string(image));
    PrimaryPort().SendString(ZrqinitHeader(), kLocalCommandTxMode);
    PrimaryPort().ZmodemUpload(firmwareFile);
    transferStarted = true;
    state = kZmTransfer;
    RestartTimer(kFirstPollMs);
}

// One look at the transfer per tick: a running transfer is looked at again a
// second later (the engine's own time-outs end a stuck one), an ended one is
// reported.
void formZmodem::TransferWatch()
{
    const int16_t status = PrimaryPort().GetZmodemStatus();
    if (status != kTransferDone && status != kTransferFailed) {
        RestartTimer(kPollMs);
        return;
    }
    transferStarted = false;
    if (status == kTransferFailed) {
        ShowMessage("Firmware Update Failed!", MessageIcon::Information, MessageButtons::Ok, "Failure");
    } else if (programAllActive && imageIndex < kImageCount - 1) {
        SelectOption(imageIndex + 1);
        state = kZmNextImage;
        RestartTimer(kNextImageMs);
        SendBlankLine();
    } else {
        if (programAllActive || ProductionMode) SelectOption(kEsnOption);
        programAllActive = false;
        ShowMessage("Firmware Update was Successful!", MessageIcon::Information, MessageButtons::Ok, "Success");
    }
    if (!programAllActive && ProductionMode) OfferEsn();
    for (QPushButton* browse : buttonBrowse) browse->setEnabled(true);
    buttonProgram->setEnabled(true);
}

void formZmodem::OfferEsn()
{
    // Each question runs the event loop: the unit is sent nothing for a
    // window that was closed, or as the program ends.
    const WaitDoor door(*this);
    if (imageIndex == kEsnOption) {
        const bool yes = ShowMessage("Do you want to program the Electronic Serial Number (ESN)?",
                                     MessageIcon::Question, MessageButtons::YesNo, kEsnTitle) == MessageAnswer::Yes;
        if (door.Shut()) return;
        if (yes) {
            TxtFilename[kEsnOption]->setFocus();
        } else {
            state = kZmIdle;
            SendBlankLine();
        }
        return;
    }
    const bool yes = ShowMessage("Electronic Serial Number (ESN)?", MessageIcon::Question, MessageButtons::YesNo,
                                 kEsnTitle) == MessageAnswer::Yes;
    if (door.Shut()) return;
    state = kZmIdle;
    SendBlankLine();
    if (!yes) return;
    const std::string esn = InputBox("Enter or scan in the ESN...", "Program ESN", unitEsn);
    if (!esn.empty() && !door.Shut()) WriteEsn(esn);
}

void formZmodem::SendBlankLine() { PrimaryPort().SendString(" \r\n", kLocalCommandTxMode); }

// "go 6" (or the plain "go" of a resend) to the boot code. While a transfer
// still owns the port the command waits for its end, so that it neither
// breaks into the transfer nor gets lost.
void formZmodem::SendGo(bool withCode)
{
    if (transferStarted) {
        const int16_t status = PrimaryPort().GetZmodemStatus();
        goPending = status != kTransferDone && status != kTransferFailed;
        if (goPending) return;
        transferStarted = false;
    }
    goPending = false;
    PrimaryPort().SendString(withCode ? "go 6\r\n" : "go\r\n", kLocalCommandTxMode);
}

// --- reply lines ---

void formZmodem::RxCrLfData(std::string rxStr)
{
    const std::string line = CleanReplyLine(rxStr);
    switch (state) {
    case kZmEsnRead:
        unitEsn = TrimTrailingNul(line);
        state = kZmIdle;
        break;
    case kZmEsnWrite:
        if (line.find("OK") == std::string::npos) return;
        ShowMessage("Electronic Serial Number (ESN) was Programmed Successfully!", MessageIcon::Information,
                    MessageButtons::Ok, "Success");
        state = kZmIdle;
        break;
    case kZmClosing:
        if (line.find("OK") != std::string::npos) {
            timerResponse.SetEnabled(false);
            Unload();
        }
        break;
    default:
        break;
    }
}

// --- the timer (acts only while this window is the active child) ---

void formZmodem::RestartTimer(int intervalMs)
{
    timerResponse.SetEnabled(false);
    timerResponse.SetInterval(intervalMs);
    timerResponse.SetEnabled(true);
}

void formZmodem::timerResponse_Timer()
{
    if (!IsActiveChild()) return;
    timerResponse.SetEnabled(false);
    switch (state) {
    case kZmBootWait:
        ShowMessage("Bootcode not starting!");
        break;
    case kZmTransfer:
        TransferWatch();
        break;
    case kZmNextImage:
        state = kZmIdle;
        buttonProgram_Click();
        break;
    case kZmClosing:
        if (goPending) {
            // The transfer that held "go 6" back: the command goes once it has ended.
            SendGo(true);
            RestartTimer(kGoMs);
            break;
        }
        if (retries >= kMaxGoResends) {
            ShowMessage("Bootcode not responding to 'GO'..", MessageIcon::Information, MessageButtons::Ok, "Error");
            Unload();
            break;
        }
        ++retries;
        SendGo(false);
        RestartTimer(kGoMs);
        StepTestNumber(true);
        break;
    default:
        break;
    }
}

} // namespace zelt
