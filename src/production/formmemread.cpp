/*
 * Reads two memories of a modem into dumps and shows one byte of them at a time. A click on Update
 * sends the first command; RxSRecordData then hands the reply records to dumps.Take, whose answer
 * decides whether to wait on, ask for the second memory or finish. timerResponse bounds the wait,
 * and timerResponse_Timer gives the read up. The address keys, the two radio buttons and the end
 * of a read all lead to ShowMemoryValue, which fits the address to the selected memory before it
 * looks up the byte.
 */
#include "production/formmemread.h"

#include "comm/classcomm.h"
#include "comm/rxtables.h"
#include "comm/textcommands.h"
#include "core/messageservice.h"
#include "programming/modemreading.h"
#include "shell/editorcontrols.h"
#include "shell/topleftlayout.h"
#include "valtrix/valtrix.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace zelt {

namespace {
// Four hex digits cover 0 to 65535, and the four steps move one digit each: 1, 16, 256 and 4096
// are 0x1, 0x10, 0x100 and 0x1000.
constexpr BoxDesign kAddressBox{.numType = HexInteger, .numMin = 0, .numMax = 65535, .maxLength = 4,
                                .numFormat = "0000", .text = "0000", .stepUpDn = 1, .stepPageUpDn = 16,
                                .stepCtrlUpDn = 256, .stepCtrlPageUpDn = 4096};
constexpr BoxDesign kValueBox{.numType = HexByte, .numMin = 0, .numMax = 255, .maxLength = 2, .numFormat = "00",
                              .text = "00"};

// The address box's value as a whole number, 0 to 65535.
int32_t AddressOf(const Valtrix* box)
{
    const double value = std::nearbyint(box->NumVal());
    // A value that is not finite gives 0. The sign is dropped and the rest taken modulo 65536, so
    // -1 becomes 1 and 65537 becomes 1 as well; the cast then stays within int32_t.
    return std::isfinite(value) ? static_cast<int32_t>(std::fmod(std::fabs(value), 65536.0)) : 0;
}
} // namespace

formMemRead::formMemRead()
{
    setObjectName(QStringLiteral("formMemRead"));
    SetCaption(QStringLiteral("Memory Read"));

    frameSelect = NewNamedFrame(this, "frameSelect", "Eepro&m/Ram:");
    optionEeprom = new QRadioButton(QStringLiteral("Eeprom"), frameSelect);
    optionEeprom->setObjectName(QStringLiteral("optionEeprom"));
    optionRam = new QRadioButton(QStringLiteral("Ram"), frameSelect);
    optionRam->setObjectName(QStringLiteral("optionRam"));
    auto* options = new QHBoxLayout(frameSelect);
    options->addWidget(optionEeprom);
    options->addWidget(optionRam);
    options->addStretch();
    connect(optionEeprom, &QRadioButton::toggled, this, [this](bool on) {
        // Changing the selection toggles both buttons, one off and one on; reacting to the one
        // that goes on shows the value once.
        if (on) ShowMemoryValue();
    });
    connect(optionRam, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ShowMemoryValue();
    });

    textAddress = NewNumberBox(this, QStringLiteral("textAddress"), kAddressBox);
    textValue = NewNumberBox(this, QStringLiteral("textValue"), kValueBox);
    textValue->SetLocked(true);
    MakeDragBox(textAddress);
    MakeDragBox(textValue);

    auto* boxes = new QGridLayout;
    boxes->addWidget(NewBuddyLabel(this, "A&ddress:", BuddyOf(textAddress)), 0, 0);
    boxes->addWidget(NewCaption(this, "0x"), 0, 1);
    boxes->addWidget(textAddress, 0, 2);
    boxes->addWidget(NewBuddyLabel(this, "D&ata:", BuddyOf(textValue)), 1, 0);
    boxes->addWidget(NewCaption(this, "0x"), 1, 1);
    boxes->addWidget(textValue, 1, 2);
    boxes->setColumnMinimumWidth(2, 70);

    auto* help = new QGridLayout;
    help->addWidget(NewCaption(this, "Inc/Dec Addr by"), 0, 0, 1, 2);
    help->addWidget(NewCaption(this, "Up/Dn:"), 1, 0);
    help->addWidget(NewCaption(this, "0x0001"), 1, 1);
    help->addWidget(NewCaption(this, "Pg Up/Dn:"), 2, 0);
    help->addWidget(NewCaption(this, "0x0010"), 2, 1);

    auto* middle = new QHBoxLayout;
    middle->addLayout(boxes);
    middle->addSpacing(20);
    middle->addLayout(help);

    buttonUpdate = new QPushButton(QStringLiteral("Upda&te"), this);
    buttonUpdate->setObjectName(QStringLiteral("buttonUpdate"));
    buttonUpdate->setDefault(true);
    buttonClose = new QPushButton(QStringLiteral("&Close"), this);
    buttonClose->setObjectName(QStringLiteral("buttonClose"));
    connect(buttonUpdate, &QPushButton::clicked, this, [this] { buttonUpdate_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buttonUpdate);
    buttons->addWidget(buttonClose);
    buttons->addStretch();

    auto* layout = new QVBoxLayout;
    layout->addWidget(frameSelect);
    layout->addLayout(middle);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    SetTopLeftLayout(this, layout);

    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
}

// --- life of the window ---

void formMemRead::Form_Load()
{
    ChildForm::Form_Load();
    dumps.Clear();
    // Controls last for the whole run: back to their design values.
    {
        // With the signals blocked, setChecked does not run ShowMemoryValue, which would read and
        // rewrite the address box before it is reset below.
        const QSignalBlocker blockEeprom(optionEeprom);
        const QSignalBlocker blockRam(optionRam);
        optionEeprom->setChecked(true);
    }
    ResetNumberBox(textAddress, kAddressBox);
    ResetNumberBox(textValue, kValueBox);
    // A read cut off by closing the window leaves the button disabled, so loading enables it
    // again.
    buttonUpdate->setEnabled(true);
    timerResponse.SetEnabled(false);
    PrimaryPort().RegisterForSRecord(*this, false);
}

void formMemRead::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel);
    // A refused close must leave the window working, so the timer, the registration and the dumps
    // stay untouched until the base class has decided.
    if (cancel) return;
    timerResponse.SetEnabled(false);
    PrimaryPort().DeRegisterForAll(*this);
    dumps.Clear();
}

void formMemRead::Form_Activate() { ForcePrimaryPortFormat(); }

bool formMemRead::Form_KeyDown(QKeyEvent* event)
{
    if (PressDialogButton(event, buttonUpdate, buttonClose)) return true;
    // Ctrl with an arrow or page key does not step by 1 or 16 here; kAddressBox has its own Ctrl
    // steps of 256 and 4096.
    if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0) return false;
    switch (event->key()) {
    case Qt::Key_Up:
        StepAddress(1);
        return true;
    case Qt::Key_Down:
        StepAddress(-1);
        return true;
    case Qt::Key_PageUp:
        StepAddress(16);
        return true;
    case Qt::Key_PageDown:
        StepAddress(-16);
        return true;
    default:
        return false;
    }
}

// --- the read ---

void formMemRead::buttonUpdate_Click()
{
    if (dumps.State() != kMemIdle) return;
    SendModemCommand("DE");
    dumps.Begin();
    RestartTimer(timerResponse);
    buttonUpdate->setEnabled(false);
}

void formMemRead::buttonClose_Click() { Unload(); }

void formMemRead::RxSRecordData(int16_t rxSRecordIndex)
{
    // The index is checked before the cast, because a negative one would turn into a huge size_t.
    if (rxSRecordIndex < 0 || rxSRecordIndex >= kRxTableSize) return;
    const RxSRecord& slot = RxSRecordTable[static_cast<size_t>(rxSRecordIndex)];
    const DumpRecord record{slot.letter, slot.type, slot.count, slot.address, slot.data};
    switch (dumps.Take(record)) {
    case DumpStep::None:
        break;
    case DumpStep::Restart:
        RestartTimer(timerResponse);
        break;
    case DumpStep::SendRam:
        // The timer is stopped while the second command goes out, so the wait for its records is
        // counted from the end of sending.
        timerResponse.SetEnabled(false);
        SendModemCommand("DA");
        timerResponse.SetEnabled(true);
        break;
    case DumpStep::Complete:
        timerResponse.SetEnabled(false);
        ShowMemoryValue();
        buttonUpdate->setEnabled(true);
        break;
    }
}

void formMemRead::timerResponse_Timer()
{
    // Stopped first, so one silence is reported once. If TimedOut returns false there was no read
    // to give up, and the button is left as it is.
    timerResponse.SetEnabled(false);
    if (!dumps.TimedOut()) return;
    ShowMessage("Unable to Complete Reading of Memory!");
    buttonUpdate->setEnabled(true);
}

// --- the address and its byte ---

void formMemRead::ShowMemoryValue()
{
    // The byte is looked up with the wrapped address, not the typed one, so the index fits the
    // memory whose size was passed to WrapDumpAddress. Writing that address back to the box keeps
    // the address and the byte on display in step.
    const int32_t typed = AddressOf(textAddress);
    int32_t address;
    int value8;
    if (optionRam->isChecked()) {
        address = WrapDumpAddress(typed, kRamDumpSize);
        value8 = dumps.Ram()[static_cast<size_t>(address)];
    } else {
        address = WrapDumpAddress(typed, kEepromDumpSize);
        value8 = dumps.Eeprom()[static_cast<size_t>(address)];
    }
    textValue->SetNumVal(value8);
    textAddress->SetNumVal(address);
}

void formMemRead::StepAddress(int32_t step)
{
    // StepDumpAddress is not told which memory is selected; ShowMemoryValue afterwards brings the
    // new address inside it and shows the byte.
    textAddress->SetNumVal(StepDumpAddress(AddressOf(textAddress), step));
    ShowMemoryValue();
}

} // namespace zelt
