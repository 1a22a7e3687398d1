/*
 * Runs a terminal window on one of two serial ports, as text or as hex depending on thisFormType.
 * Data from the port arrives in the Rx handlers, which append it to the upper display. A typed
 * line goes from Enter or the Send button through SendTxData and SendLine to one of four senders,
 * and is echoed in the lower display only when the port took it. Two test modes that exclude each
 * other change what the window registers for and the port's settings. Form_Load sets terminalPort
 * and Form_Unload clears it, so handlers that can run outside that span test it first.
 */
#include "terminal/formhextext.h"

#include "comm/classcomm.h"
#include "comm/rxtables.h"
#include "comm/syncescframe.h"
#include "core/appmodes.h"
#include "core/hexcodec.h"
#include "core/messageservice.h"
#include "core/textutil.h"
#include "fitwell/controlfitwell.h"
#include "shell/editorcontrols.h"
#include "shell/linetext.h"
#include "terminal/terminaltext.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelt {

namespace {

// The range is that of an unsigned 32-bit number, and each of the four steps is sixteen times the
// one before.
constexpr BoxDesign kVkpIdDesign{.numType = AlphaAddress, .numMin = 0, .numMax = 4294967295.0, .maxLength = 8,
                                 .numFormat = "P", .text = "P", .stepUpDn = 1, .stepPageUpDn = 16,
                                 .stepCtrlUpDn = 256, .stepCtrlPageUpDn = 4096};
constexpr BoxDesign kVkpPortDesign{.numType = UserDecimal, .numMin = 0, .numMax = 9, .maxLength = 1, .text = "0"};
// The range is the character codes of 'a' to 'z'; SendVkp turns the letter back into its code, so
// the initial "s" is sent as 115.
constexpr BoxDesign kVkpFuncDesign{.numType = ASCII, .numMin = 97, .numMax = 122, .maxLength = 1,
                                   .numFormat = "a", .text = "s"};

QPlainTextEdit* NewDisplay(QWidget* parent, const char* name, const char* tip)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(QString::fromLatin1(tip));
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setReadOnly(true);
    // Has to follow setReadOnly, which chooses interaction flags of its own and would take
    // keyboard selection away again.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing typed here to undo.
    box->setUndoRedoEnabled(false);
    // The main window's Edit commands leave these boxes alone.
    box->setProperty("Tag", QStringLiteral("RichTextBox"));
    return box;
}

// The modes in which SendHex wraps the bytes in a frame before sending. They are also the three
// that TextProtocol replaces for text.
bool IsSyncEscMode(int32_t mode) { return mode == 0 || mode == 2 || mode == 4; }

// The text terminals' protocol of a configured Tx mode: 7 S-records, 8 VKP
// frames, anything else plain text in that (keying) mode.
int32_t TextProtocol(int32_t mode)
{
    // Mode 2 becomes 3, mode 11 becomes 7 and mode 12 becomes 8, while 5, 7 or 8 stay as they are.
    // A text terminal therefore never sends in modes 0, 2 and 4.
    switch (mode) {
    case 0: return 1;
    case 2: return 3;
    case 4: return 5;
    case 9:
    case 11: return 7;
    case 10:
    case 12: return 8;
    default: return mode;
    }
}

} // namespace

// Text that comes in over ddeLink has no asking peer and is passed on with conversation 0; what
// comes through linkTopic carries the number of the peer's conversation.
formHexText::formHexText()
    : ddeLink([this](const std::string& text) { DdeDstText(text, 0); }, [this] { DdeLinkEnded(); }),
      linkTopic(
          *this, [this](const std::string& command, int64_t conversation) { return LinkExecute(command, conversation); },
          [this](int64_t conversation) { LinkClose(conversation); })
{
    SetRemembersSize(true);
    SetPositionIn16Bits(true);
    SetUpControls();
}

// Stopping the topic here ends the peers' conversations while the members that LinkClose may use
// still exist; they are destroyed only after this body.
formHexText::~formHexText() { linkTopic.Stop(); }

void formHexText::SetUpControls()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    labelRxData = NewValueLabel(this, "labelRxData", "Rx Data:");
    textRxedData = NewDisplay(this, "textRxedData", "Data that has been received");
    labelTxData = NewValueLabel(this, "labelTxData", "Tx Data:");
    textTxedData = NewDisplay(this, "textTxedData", "Data that has been transmitted");
    // The conversion is 15 twips to a pixel: 1485 / 15 = 99.
    textTxedData->setFixedHeight(99); // 1485 twips
    textTxData = new QLineEdit(this);
    textTxData->setObjectName(QStringLiteral("textTxData"));
    textTxData->setFont(fixed);
    // The filter sees a key before the line edit does, which lets TxDataKeyPress send on Enter and
    // hold back characters that are not hex.
    textTxData->installEventFilter(this);
    SelectAllOnFocus(textTxData);
    MakeDragLine(textTxData);
    AcceptLineCharactersOnly(textTxData);
    // textChanged also fires for pasted text and for setText, so a hex line is regrouped however
    // it was changed, not only when typed.
    connect(textTxData, &QLineEdit::textChanged, this, [this] { RegroupTxData(); });
    rxView = std::make_unique<PlainTextBoxView>(textRxedData, kTerminalDisplayMaxLength);
    txView = std::make_unique<PlainTextBoxView>(textTxedData, kTerminalDisplayMaxLength);

    checkDdeEnable = NewNamedCheck(this, "checkDdeEnable", "&DDE");
    checkSRecordTest = NewNamedCheck(this, "checkSRecordTest", "S-Record Test");
    checkVkpTest = NewNamedCheck(this, "checkVkpTest", "VKP Test");
    checkPacketNumbers = NewNamedCheck(this, "checkPacketNumbers", "Packet #'s");
    // Hidden and disabled until Form_Load decides which of them this kind of terminal offers.
    for (QCheckBox* box : {checkDdeEnable, checkSRecordTest, checkVkpTest, checkPacketNumbers}) {
        box->setVisible(false);
        box->setEnabled(false);
    }
    // toggled fires for changes made by code as well as for clicks. Code that must not switch
    // modes uses SetCheckedQuietly.
    connect(checkVkpTest, &QCheckBox::toggled, this, [this] { checkVkpTest_Click(); });
    connect(checkSRecordTest, &QCheckBox::toggled, this, [this] { checkSRecordTest_Click(); });
    connect(checkDdeEnable, &QCheckBox::toggled, this, [this] { checkDdeEnable_Click(); });

    // The link's labels; never shown.
    labelDdeDst = NewValueLabel(this, "labelDdeDst", "Destination");
    labelDdeSrc = NewValueLabel(this, "labelDdeSrc", "Source");
    labelDdeDst->setVisible(false);
    labelDdeSrc->setVisible(false);

    labelVkpID = NewValueLabel(this, "labelVkpID", "Station:");
    textVkpID = NewNumberBox(this, QStringLiteral("textVkpID"), kVkpIdDesign);
    labelVkpPort = NewValueLabel(this, "labelVkpPort", "Device:");
    textVkpPort = NewNumberBox(this, QStringLiteral("textVkpPort"), kVkpPortDesign);
    labelVkpFunc = NewValueLabel(this, "labelVkpFunc", "Function:");
    textVkpFunc = NewNumberBox(this, QStringLiteral("textVkpFunc"), kVkpFuncDesign);
    for (Valtrix* box : {textVkpID, textVkpPort, textVkpFunc}) {
        box->setFont(fixed);
        MakeDragBox(box);
    }
    textVkpID->setFixedWidth(78); // 1170 twips
    textVkpPort->setFixedWidth(22);
    textVkpFunc->setFixedWidth(22);

    pictureButtons = new QWidget(this);
    pictureButtons->setObjectName(QStringLiteral("pictureButtons"));
    checkPause = NewNamedCheck(pictureButtons, "checkPause", "P&ause");
    checkPause->setToolTip(QStringLiteral("Pause the Incoming Rx Data"));
    buttonSend = NewNamedButton(pictureButtons, "buttonSend", "&Send", "Send the Data from the Above Line");
    buttonClearRx = NewNamedButton(pictureButtons, "buttonClearRx", "Clear &Rx", "Clear the Rx Data");
    buttonClearTx = NewNamedButton(pictureButtons, "buttonClearTx", "Clear &Tx", "Clear the Tx Data");
    buttonClose = NewNamedButton(pictureButtons, "buttonClose", "&Close", "Close the Window");
    connect(buttonSend, &QPushButton::clicked, this, [this] { SendTxData(); });
    connect(buttonClearRx, &QPushButton::clicked, this, [this] { buttonClearRx_Click(); });
    connect(buttonClearTx, &QPushButton::clicked, this, [this] { buttonClearTx_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    auto* strip = new QHBoxLayout(pictureButtons);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(checkPause);
    for (QPushButton* button : {buttonSend, buttonClearRx, buttonClearTx}) strip->addWidget(button);
    strip->addStretch();
    strip->addWidget(buttonClose);

    sizerControl = new controlFitwell(pictureButtons);
    sizerControl->setObjectName(QStringLiteral("sizerControl"));
    sizerControl->InitProperties();
    sizerControl->SetMinTrackWidth(kTerminalMinWidth);
    sizerControl->SetMinTrackHeight(kTerminalMinHeight);

    auto* top = new QHBoxLayout;
    top->addWidget(labelRxData);
    top->addStretch();
    for (QCheckBox* box : {checkDdeEnable, checkSRecordTest, checkVkpTest, checkPacketNumbers}) top->addWidget(box);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(textVkpID);
    column->addSpacing(6);
    column->addWidget(labelVkpPort);
    column->addWidget(textVkpPort);
    column->addSpacing(6);
    column->addWidget(labelVkpFunc);
    column->addWidget(textVkpFunc);
    column->addStretch();

    // Column 0 holds the displays and the transmit line, column 1 the VKP controls beside the
    // lower display and the line. Only the receive display's row and column 0 stretch, so a larger
    // window gives its room to received data.
    auto* grid = new QGridLayout(this);
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addWidget(textRxedData, 1, 0);
    grid->addWidget(labelTxData, 2, 0);
    grid->addWidget(labelVkpID, 2, 1);
    grid->addWidget(textTxedData, 3, 0);
    grid->addWidget(textTxData, 4, 0);
    grid->addLayout(column, 3, 1, 2, 1);
    grid->addWidget(pictureButtons, 5, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    ShowVkpColumn(false);
}

// --- life of the window ---

void formHexText::Form_Load()
{
    // The normal layout's least width before the remembered size is applied.
    sizerControl->SetMinTrackWidth(kTerminalMinWidth);
    ChildForm::Form_Load();
    // Packet numbers start at 0 with each load.
    TerminalRxCounter = 0;
    TerminalTxCounter = 0;
    ddeSkipNextChange = false;

    // The types read here are 0 for primary text, 1 for secondary text and 5 for secondary hex;
    // any other value gives a primary hex terminal. The type must be set before the window loads.
    const bool secondary = thisFormType == 1 || thisFormType == 5;
    asciiMode = thisFormType == 0 || thisFormType == 1;
    terminalPort = secondary ? &SecondaryPort() : &PrimaryPort();
    captionText = std::string(secondary ? "Secondary" : "Primary") + (asciiMode ? " ASCII Terminal" : " Hex Terminal");
    SetCaption(Latin1(captionText));

    // Every load starts afresh: no test mode, empty displays and line.
    for (QCheckBox* box : {checkDdeEnable, checkSRecordTest, checkVkpTest, checkPacketNumbers, checkPause})
        SetCheckedQuietly(box, false);
    // The boxes were just cleared without signals, so checkVkpTest_Click did not run and the
    // column has to be hidden here.
    ShowVkpColumn(false);
    for (const auto& [box, design] : {std::pair{textVkpID, kVkpIdDesign}, std::pair{textVkpPort, kVkpPortDesign},
                                      std::pair{textVkpFunc, kVkpFuncDesign}})
        ResetNumberBox(box, design);
    textRxedData->clear();
    textTxedData->clear();
    textTxData->clear();

    const auto offer = [](QCheckBox* box, bool offered) {
        box->setVisible(offered);
        box->setEnabled(offered);
    };
    // A text terminal offers the two tests in ProductionMode, and the link box only with DebugMode
    // as well. Packet numbers are offered to every text terminal, but to a hex terminal only in
    // ProductionMode.
    offer(checkSRecordTest, asciiMode && ProductionMode);
    offer(checkVkpTest, asciiMode && ProductionMode);
    offer(checkPacketNumbers, asciiMode || ProductionMode);
    offer(checkDdeEnable, asciiMode && ProductionMode && DebugMode);

    // From here on the port's data reaches RxRawData. The displays were emptied before this, so no
    // received text is wiped by the load.
    terminalPort->RegisterForRawData(*this, false);
    textTxData->setMaxLength(asciiMode ? 16384 : 24576);
    // A text and a hex terminal on one port share the topic; the first
    // loaded serves it.
    linkTopic.Serve(std::string("EngTerminal") + (secondary ? "Secondary" : "Primary"));
}

void formHexText::Form_Unload(bool& cancel)
{
    // Asked before the base class unloads the window, so that it tells the state the user left it
    // in.
    const bool minimized = IsMinimized();
    ChildForm::Form_Unload(cancel);
    // The normal layout's width is kept, without the VKP column.
    if (!minimized && checkVkpTest->isChecked()) formWidth -= kVkpColumnWidth;
    // The registration goes before the pointer to the port does. The pointer is null here when the
    // window has no port, as after an earlier unload.
    if (terminalPort != nullptr) terminalPort->DeRegisterForAll(*this);
    terminalPort = nullptr;
    // The links end with the window; the target fields stay.
    linkTopic.Stop();
    ddeLink.Clear();
    // The next load starts with empty displays: their text goes now.
    textRxedData->clear();
    textTxedData->clear();
}

void formHexText::Form_Activate()
{
    // Without a port, before a load or after an unload, there are no settings to put back.
    if (terminalPort == nullptr) return;
    // Other windows force their own settings when they are activated; the
    // terminal puts its mode's back.
    if (checkVkpTest->isChecked()) {
        terminalPort->OverrideHandshaking(8, false, 0);
        terminalPort->OverrideSettings(terminalPort->vkpBaudRate, false, 8, 1, "n");
        checkSRecordTest->setChecked(false);
    } else if (checkSRecordTest->isChecked()) {
        // The S-record test overrides only the handshaking; the line settings stay the port's own,
        // unlike in the VKP test, which overrides both.
        terminalPort->OverrideHandshaking(7, false, 0);
        terminalPort->RestoreSettings(false);
        checkVkpTest->setChecked(false);
    } else {
        terminalPort->RestoreHandshaking();
        terminalPort->RestoreSettings(false);
    }
}

// --- receiving ---

void formHexText::RxRawData(const std::string& rxStr)
{
    // Data that arrives during a pause is dropped, not kept for later.
    if (checkPause->isChecked()) return;
    if (asciiMode) {
        AppendTextNormalised(*rxView, rxStr, false, true);
    } else {
        AppendTextLimited(*rxView, TextToHexDump(rxStr), true);
    }
}

void formHexText::RxVkpData(int16_t rxVkpIndex)
{
    // The index is checked before it is used in the table, and one out of range is ignored. A
    // frame dropped here never reaches VkpReceiveLine, so it takes no packet number.
    if (checkPause->isChecked() || rxVkpIndex < 0 || rxVkpIndex >= kRxTableSize) return;
    const std::string line = VkpReceiveLine(RxVkpMessageTable[static_cast<size_t>(rxVkpIndex)],
                                            checkPacketNumbers->isChecked(), TerminalRxCounter);
    AppendTextNormalised(*rxView, line, true, true);
}

void formHexText::RxSRecordData(int16_t rxSRecordIndex)
{
    if (checkPause->isChecked() || rxSRecordIndex < 0 || rxSRecordIndex >= kRxTableSize) return;
    const std::string line = SRecordReceiveLine(RxSRecordTable[static_cast<size_t>(rxSRecordIndex)]);
    // The line break goes in front of the record, so each one starts a new line and the display
    // does not end in an empty one.
    AppendTextNormalised(*rxView, "\r\n" + line, false, true);
}

void formHexText::RxSpecial(const std::string& text)
{
    if (checkPause->isChecked()) return;
    // Not trimmed, but never past the display's bound either.
    const std::string fitting(MakeRoomAtEnd(*rxView, text));
    // The end is read after MakeRoomAtEnd, which may have changed the length. Setting an empty
    // selection there makes SetSelText insert at the end instead of replacing what the user had
    // selected.
    rxView->SetSelStart(static_cast<long>(rxView->TextLength()));
    rxView->SetSelLength(0);
    rxView->SetSelText(fitting);
}

// --- sending ---

std::optional<std::string> formHexText::SendTxData()
{
    // The box takes only characters with a Latin-1 byte; text set from code
    // that has another is not sent.
    std::string refusal;
    // nullopt from LineBytes means that the text cannot be sent; its reason becomes this method's
    // answer. The method itself answers nullopt when there is nothing to refuse.
    const std::optional<std::string> bytes = LineBytes(textTxData->text(), &refusal);
    if (!bytes) return refusal;
    const std::string& line = *bytes;
    // With a link up the line is the sender's reply, and the relay sends no
    // empty line.
    if (ddeLink.LinkMode() != 0) {
        // With the link box checked the line becomes the reply for the peer, even when empty, and
        // does not go to the port. Otherwise it goes on to the port unless it is empty.
        if (checkDdeEnable->isChecked()) {
            SetDdeReply(line);
            return std::nullopt;
        }
        if (line.empty()) return std::nullopt;
    }
    // Without a link an empty line is passed on too: in plain text it sends a bare CR LF.
    return SendLine(line);
}

std::optional<std::string> formHexText::SendLine(const std::string& line)
{
    if (terminalPort == nullptr) return "The terminal is closed.";
    // The VKP test forces protocol 8 whatever mode the port is set to. Without the test, a text
    // terminal on a port in mode 10 also ends in SendVkp, because TextProtocol turns 10 into 8.
    int32_t protocol = checkVkpTest->isChecked() ? 8 : terminalPort->txModeValue;
    // Hex leaves before the translation, since SendHex needs to see modes 0, 2 and 4 to know that
    // the bytes must be framed.
    if (!asciiMode) return SendHex(line, protocol);
    protocol = TextProtocol(protocol);
    if (protocol == 8) return SendVkp(line);
    if (protocol == 7) return SendSRecord(line);
    return SendPlainText(line, protocol);
}

// Needs terminalPort to be set; SendLine has checked that before it calls a sender.
std::optional<std::string> formHexText::PortRefusal() const { return terminalPort->LastRefusal(); }

// A line the port did not take is neither shown nor counted.
std::optional<std::string> formHexText::SendPlainText(std::string line, int32_t protocol)
{
    const int32_t counterBefore = TerminalTxCounter;
    if (checkPacketNumbers->isChecked()) {
        line = PacketNumberText(TerminalTxCounter) + line;
        // The number after 999 is 0 again.
        TerminalTxCounter = (TerminalTxCounter + 1) % 1000;
    }
    if (!PortTookSend(*terminalPort, [&] { terminalPort->SendString(line + "\r\n", protocol); })) {
        // Gives the number back, so that the next line sent uses it and a refusal leaves no gap in
        // the count.
        TerminalTxCounter = counterBefore;
        return PortRefusal();
    }
    // An empty line has gone out as CR LF but leaves no echo.
    if (!line.empty()) AppendTextNormalised(*txView, "\r\n" + line, false, true);
    return std::nullopt;
}

std::optional<std::string> formHexText::SendHex(const std::string& line, int32_t protocol)
{
    // An empty line is no error and sends nothing, while a line with text but no hex digits is
    // refused with a reason.
    if (line.empty()) return std::nullopt;
    std::vector<int16_t> bytes = HexLineBytes(line);
    if (bytes.empty()) return "The line holds no hex digits.";
    int32_t sent = 0;
    const int32_t counterBefore = TerminalTxCounter;
    // The port's count of refused sends is compared before and after, so one check below covers
    // both the framed and the unframed branch.
    const uint32_t refusedBefore = terminalPort->RefusedSends();
    if (IsSyncEscMode(protocol)) {
        // A frame carries a bounded number of values: a longer line is
        // refused whole rather than cut.
        const int most = terminalPort->MaxSyncEscMessageLength();
        // With a bound of 100 values, a line of 100 bytes is sent and one of 101 is refused. The
        // check comes before the frame is built, so nothing of a refused line reaches the port.
        if (static_cast<int64_t>(bytes.size()) > most) {
            std::string refusal = "The line holds " + std::to_string(bytes.size()) +
                                  " bytes; one frame carries at most " + std::to_string(most) + ".";
            ShowMessage(refusal, MessageIcon::Exclamation);
            return refusal;
        }
        // The buffer is sized for this many values first; MessSyncEsc then fills it and returns
        // how much of it to send. A result of 0 sends nothing and leaves no echo.
        std::vector<int16_t> frame(SyncEscFrameCapacity(static_cast<int>(bytes.size())));
        sent = terminalPort->MessSyncEsc(frame, bytes, static_cast<int16_t>(bytes.size()));
        if (sent > 0) terminalPort->SendBuffer(frame, sent, protocol);
    } else {
        // Packet numbers go into the first byte of every block of 16.
        if (checkPacketNumbers->isChecked()) NumberHexBlocks(bytes, TerminalTxCounter);
        sent = static_cast<int32_t>(bytes.size());
        terminalPort->SendBuffer(bytes, sent, protocol);
    }
    if (terminalPort->RefusedSends() != refusedBefore) {
        TerminalTxCounter = counterBefore;
        return PortRefusal();
    }
    // The echo is the line as typed: neither the frame around the bytes nor the packet numbers
    // written into them show here.
    if (sent != 0) AppendTextLimited(*txView, "\r\n" + line, true);
    return std::nullopt;
}

std::optional<std::string> formHexText::SendVkp(const std::string& line)
{
    const double id = textVkpID->NumVal();
    // A value that is not finite counts as 0. The others are rounded and then clamped, because
    // converting a double outside the range of int16_t is undefined.
    const double portValue = std::isfinite(textVkpPort->NumVal()) ? std::nearbyint(textVkpPort->NumVal()) : 0;
    const auto device = static_cast<int16_t>(std::clamp(portValue, -32768.0, 32767.0));
    const std::string function = LineBytes(textVkpFunc->Text()).value_or(std::string());
    // Going through unsigned char keeps codes above 127 positive: the byte E9 gives 233, not -23.
    // An empty box gives function 0.
    const int16_t command = function.empty() ? int16_t{0} : static_cast<int16_t>(static_cast<unsigned char>(function[0]));
    if (!PortTookSend(*terminalPort, [&] { terminalPort->SendString(classComm::MessVkp(line, id, command, device), 8); }))
        return PortRefusal();
    // Echoes a readable line made from the same four values, not the frame that was sent.
    AppendTextNormalised(*txView, "\r\n" + VkpEchoLine(id, device, command, line), false, true);
    return std::nullopt;
}

std::optional<std::string> formHexText::SendSRecord(const std::string& line)
{
    const SRecordSend record = BuildTypedSRecord(line);
    // A refusal means that no record was built. The user sees the reason in a message and the
    // caller gets the same text.
    if (!record.refusal.empty()) {
        ShowMessage(record.refusal, MessageIcon::Exclamation);
        return record.refusal;
    }
    if (!PortTookSend(*terminalPort, [&] { terminalPort->SendString(record.line + "\r\n", 7); })) return PortRefusal();
    AppendTextNormalised(*txView, "\r\n" + record.line, false, true);
    return std::nullopt;
}

// --- the transmit line ---

bool formHexText::eventFilter(QObject* watched, QEvent* event)
{
    // A true result keeps the key from the line edit; false lets the box handle it as usual.
    if (watched == textTxData && event->type() == QEvent::KeyPress)
        return TxDataKeyPress(static_cast<QKeyEvent*>(event));
    return ChildForm::eventFilter(watched, event);
}

bool formHexText::TxDataKeyPress(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SendTxData();
        return true;
    }
    // In a text terminal every other key is left to the box.
    if (asciiMode) return false;
    if (event->key() == Qt::Key_Backspace) {
        // The box takes only characters with a line byte.
        const std::string typed = LineBytes(textTxData->text()).value_or(std::string());
        // Without an edit from HexBackspace the box does its ordinary backspace.
        const auto edit = HexBackspace(typed, textTxData->cursorPosition());
        if (!edit) return false;
        textTxData->setText(Latin1(edit->text));
        // Must follow setText, which moves the cursor to the end and, through textChanged, may
        // regroup the line.
        textTxData->setCursorPosition(static_cast<int>(edit->caret));
        return true;
    }
    // Shortcuts (copy, paste, select all) and keys without a character work
    // as usual; a typed character goes in only as a hex digit or a blank.
    const QString typed = event->text();
    if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || typed.size() != 1 ||
        typed[0].unicode() < 32 || typed[0].unicode() == 127)
        return false;
    // A character above 255 does not fit the byte FilterHexKey takes, so it counts as not
    // accepted.
    const std::optional<char> accepted = typed[0].unicode() < 256 ? FilterHexKey(static_cast<char>(typed[0].unicode()))
                                                                   : std::nullopt;
    // Like ordinary typing, insert replaces the selection and keeps to the box's maximum length.
    if (accepted) textTxData->insert(QString(QLatin1Char(*accepted)));
    // The key is used up even when it was not accepted, or the box would insert it after all.
    return true;
}

void formHexText::RegroupTxData()
{
    // The flag stops the call that comes back here when setText below emits textChanged.
    if (asciiMode || regrouping || textTxData->text().isEmpty()) return;
    const std::string before = LineBytes(textTxData->text()).value_or(std::string());
    const HexLineEdit after = RegroupHexLineFully(before, textTxData->cursorPosition());
    // A line already grouped is left alone, so the cursor does not jump on every key.
    if (after.text == before) return;
    regrouping = true;
    textTxData->setText(Latin1(after.text));
    textTxData->deselect();
    // Otherwise the cursor stays at the end, where setText put it.
    if (after.caret > 0) textTxData->setCursorPosition(static_cast<int>(after.caret));
    regrouping = false;
}

bool formHexText::Form_KeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_F12 || event->modifiers() != Qt::NoModifier || !EngineerMode) return false;
    const int copies = DebugMode ? 512 : 1;
    std::string ruler;
    ruler.reserve(kHexRuler.size() * static_cast<size_t>(copies));
    for (int k = 0; k < copies; ++k) ruler += kHexRuler;
    // Adds the ruler to the text already there, and the box cuts the result at its maximum length.
    // In a hex terminal the new text also passes through RegroupTxData.
    textTxData->setText(textTxData->text() + Latin1(ruler));
    textTxData->setFocus();
    return true;
}

// --- buttons and modes ---

void formHexText::buttonClearRx_Click()
{
    textRxedData->clear();
    TerminalRxCounter = 0;
}

void formHexText::buttonClearTx_Click()
{
    textTxedData->clear();
    // The next numbered packet goes out as number 0.
    TerminalTxCounter = 0;
}

void formHexText::buttonClose_Click() { Unload(); }

void formHexText::SetCheckedQuietly(QCheckBox* box, bool checked)
{
    // Holds back toggled until the function returns, so the box changes without running its mode
    // handler.
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

void formHexText::ShowVkpColumn(bool shown)
{
    // The window's width is left to the caller: checkVkpTest_Click changes it, while Form_Load
    // only needs the column hidden.
    for (QWidget* control : std::initializer_list<QWidget*>{labelVkpID, textVkpID, labelVkpPort, textVkpPort,
                                                           labelVkpFunc, textVkpFunc}) {
        control->setVisible(shown);
        control->setEnabled(shown);
    }
}

void formHexText::checkVkpTest_Click()
{
    if (terminalPort == nullptr) return;
    if (checkVkpTest->isChecked() && checkSRecordTest->isChecked()) {
        // Cleared without a signal: otherwise the handler would run its other branch, narrowing a
        // window that was never widened and ending the S-record registration.
        SetCheckedQuietly(checkVkpTest, false); // the other mode is on: refused
        return;
    }
    // Drops the old registration first, so the window gets the port's data in one form at a time.
    terminalPort->DeRegisterForAll(*this);
    if (checkVkpTest->isChecked()) {
        terminalPort->RegisterForVkpData(*this, false);
        terminalPort->OverrideHandshaking(8, false, 0);
        terminalPort->OverrideSettings(terminalPort->vkpBaudRate, false, 8, 1, "n");
        ShowVkpColumn(true);
        // Widen first, then raise the least width.
        SetWidth(Width() + kVkpColumnWidth);
        sizerControl->SetMinTrackWidth(kTerminalMinWidthVkp);
    } else {
        // Undoes the test in full: raw data again, then the port's own handshaking and line
        // settings.
        terminalPort->RegisterForRawData(*this, false);
        terminalPort->RestoreHandshaking();
        terminalPort->RestoreSettings(false);
        ShowVkpColumn(false);
        // Lower the least width first, then narrow.
        sizerControl->SetMinTrackWidth(kTerminalMinWidth);
        SetWidth(Width() - kVkpColumnWidth);
    }
}

void formHexText::checkSRecordTest_Click()
{
    if (terminalPort == nullptr) return;
    if (checkSRecordTest->isChecked() && checkVkpTest->isChecked()) {
        // Refused quietly, as in checkVkpTest_Click, so that the running VKP test keeps its
        // registration and handshaking.
        SetCheckedQuietly(checkSRecordTest, false);
        return;
    }
    terminalPort->DeRegisterForAll(*this);
    if (checkSRecordTest->isChecked()) {
        terminalPort->RegisterForSRecord(*this, false);
        // This test adds no controls, so unlike the VKP test it leaves the window's width alone.
        terminalPort->OverrideHandshaking(7, false, 0);
    } else {
        terminalPort->RegisterForRawData(*this, false);
        terminalPort->RestoreHandshaking();
    }
}

} // namespace zelt
