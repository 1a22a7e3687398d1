// The terminal window: a manual terminal on one serial port. One class serves
// four instances, set apart by `thisFormType` (0 primary text, 1 secondary
// text, 4 primary hex, 5 secondary hex). It shows what arrives on its port (as
// text or as hex pairs) and sends the transmit line (as text with CR LF, or as
// hex bytes, framed when the port's Tx mode is a sync/escape mode), echoing
// each sent line into the second display. Text terminals in production mode
// offer two test modes: the VKP test (lines go out as VKP frames, decoded VKP
// messages are shown) and the S-record test (decoded S-records are shown).
#pragma once

#include "comm/commclient.h"
#include "shell/childform.h"
#include "shell/textboxview.h"
#include "shell/windowinterfaces.h"
#include "shell/windowlink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zelt {

class classComm;
class controlFitwell;
class Valtrix;
class WaitDoor;

// Shared by the four terminals: the packet number of sent lines and the line
// number of the numbered VKP receive display.
inline int32_t TerminalTxCounter = 0;
inline int32_t TerminalRxCounter = 0;

// The most characters each display keeps; trimming starts at 80 % of it.
inline constexpr long kTerminalDisplayMaxLength = 256 * 1024;
// The extra width of the VKP column, and the least window widths, in twips.
inline constexpr int kVkpColumnWidth = 1260;
inline constexpr int kTerminalMinWidth = 6135;
inline constexpr int kTerminalMinWidthVkp = 7395;
inline constexpr int kTerminalMinHeight = 6210;

class formHexText : public ChildForm, public CommClient, public TerminalWindow {
    Q_OBJECT
    Q_PROPERTY(int thisFormType MEMBER thisFormType)

public:
    formHexText();
    ~formHexText() override;

    // 0, 1, 4 or 5; set once by the main window before the first load.
    int thisFormType = 0;

    // Writes text as it stands at the end of the receive display unless
    // paused (no hex conversion, no trimming).
    void RxSpecial(const std::string& text) override;

    Q_INVOKABLE void Form_Activate() override;

    // --- the port ---
    void RxRawData(const std::string& rxStr) override;
    void RxVkpData(int16_t rxVkpIndex) override;
    void RxSRecordData(int16_t rxSRecordIndex) override;

    // --- sending ---
    // Sends the transmit line's text. The reason when the line is refused
    // and nothing of it went out (the technician has been told in a box by
    // the window or the port); nullopt when it went out, or had nothing to
    // send.
    std::optional<std::string> SendTxData();
    // Sends a line as the transmit line's text would be sent; a link that
    // hands in lines from outside comes in here.
    std::optional<std::string> SendLine(const std::string& line);

    // --- what the controls do ---
    void buttonClearRx_Click();
    void buttonClearTx_Click();
    void buttonClose_Click();
    void checkVkpTest_Click();
    void checkSRecordTest_Click();
    void checkDdeEnable_Click();
    // The ruler key: F12 in engineering mode.
    bool Form_KeyDown(QKeyEvent* event) override;

    // --- the link with outside programs (topic "EngTerminalPrimary" or
    // "EngTerminalSecondary") ---
    // An execute string of a peer: handled like a new text of labelDdeDst.
    // Refused, with the reason, when it could not go out of the port whole,
    // or when the window, the peer or the program went while the link back
    // it asked for waited.
    // `conversation` is the peer's (0: none).
    std::optional<std::string> LinkExecute(const std::string& command, int64_t conversation = 0);
    // A peer ended its conversation with the topic: the links go, unless
    // another peer or the technician asked for them.
    void LinkClose(int64_t conversation);
    // The link of labelDdeDst to an outside program's item.
    LinkDestination ddeLink;
    const std::string& LinkTopicName() const { return linkTopic.Topic(); }

    // --- state for callers and tests ---
    bool AsciiMode() const { return asciiMode; }
    classComm* TerminalPort() const { return terminalPort; }
    // The displays' texts as bytes (CR LF between lines).
    std::string RxText() const { return rxView ? rxView->Text() : std::string(); }
    std::string TxText() const { return txView ? txView->Text() : std::string(); }

    // --- controls ---
    QLabel* labelRxData = nullptr;
    QPlainTextEdit* textRxedData = nullptr;
    QLabel* labelTxData = nullptr;
    QPlainTextEdit* textTxedData = nullptr;
    QLineEdit* textTxData = nullptr;
    QCheckBox* checkDdeEnable = nullptr;
    QCheckBox* checkSRecordTest = nullptr;
    QCheckBox* checkVkpTest = nullptr;
    QCheckBox* checkPacketNumbers = nullptr;
    QWidget* pictureButtons = nullptr;
    QCheckBox* checkPause = nullptr;
    QPushButton* buttonSend = nullptr;
    QPushButton* buttonClearRx = nullptr;
    QPushButton* buttonClearTx = nullptr;
    QPushButton* buttonClose = nullptr;
    controlFitwell* sizerControl = nullptr;
    QLabel* labelVkpID = nullptr;
    Valtrix* textVkpID = nullptr;
    QLabel* labelVkpPort = nullptr;
    Valtrix* textVkpPort = nullptr;
    QLabel* labelVkpFunc = nullptr;
    Valtrix* textVkpFunc = nullptr;
    QLabel* labelDdeDst = nullptr;
    QLabel* labelDdeSrc = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpControls();
    // The transmit line's keys: Enter sends; hex terminals filter the rest.
    bool TxDataKeyPress(QKeyEvent* event);
    void RegroupTxData();
    void ShowVkpColumn(bool shown);
    void SetCheckedQuietly(QCheckBox* box, bool checked);

    std::optional<std::string> SendPlainText(std::string line, int32_t protocol);
    std::optional<std::string> SendHex(const std::string& line, int32_t protocol);
    std::optional<std::string> SendVkp(const std::string& line);
    std::optional<std::string> SendSRecord(const std::string& line);
    // The port's reason for the send it refused last.
    std::optional<std::string> PortRefusal() const;

    // --- the link (terminallink.cpp) ---
    std::optional<std::string> DdeDstText(const std::string& text, int64_t conversation);
    void SetDdeDstText(const std::string& text);
    std::optional<std::string> DdeDstChange(const WaitDoor& door, int64_t asker);
    void DdeConnect(const WaitDoor& door, int64_t asker);
    void DdeLinkEnded();
    void SetDdeReply(const std::string& text);

    bool asciiMode = true;
    classComm* terminalPort = nullptr;
    // The target named by incoming text, and whether the text that asked
    // for the link is still to be kept from the port.
    LinkTarget ddeTarget;
    bool ddeSkipNextChange = false;
    // Why the link back the text asked for is refused to its peer.
    std::optional<std::string> linkRefusal;
    WindowLinkTopic linkTopic;
    std::string captionText;
    bool regrouping = false;
    std::unique_ptr<PlainTextBoxView> rxView;
    std::unique_ptr<PlainTextBoxView> txView;
};

} // namespace zelt
