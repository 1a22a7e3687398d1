// The production test window's link with a test-automation program: the
// window serves the topic "EngTest" (its labels are the items; the replies
// are on labelDdeSrc), takes execute strings of words, and links back through
// labelDdeDst to the automation program's item that the words name, whose
// every new text is handled like an execute string.
#include "production/formprodtest.h"

#include "core/messageservice.h"
#include "core/numtext.h"
#include "core/saturate.h"
#include "model/rangetables.h"
#include "shell/editorcontrols.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QLabel>

#include <cmath>

namespace zelt {

namespace {

// The words of an execute string, found as whole words.
struct EngTestRequest {
    std::optional<std::string> freq;
    bool adjust = false;
    bool transmit = false;
    char transmitMode = 0; // the first character of the word after "TXON"
    bool receive = false;
    bool rssi = false;
    bool status = false;
};

EngTestRequest ParseEngTest(const std::string& text)
{
    EngTestRequest request;
    request.freq = LinkWordValue(text, "Freq=");
    request.adjust = LinkWordValue(text, "Adjust").has_value();
    request.transmit = HasLinkWord(text, "TXON");
    const std::string mode = LinkWordAfter(text, "TXON");
    request.transmitMode = mode.empty() ? '\0' : mode[0];
    request.receive = HasLinkWord(text, "TXOFF");
    request.rssi = HasLinkWord(text, "RSSI");
    request.status = HasLinkWord(text, "AS");
    return request;
}

// MHz in the locale's form to whole hertz; 0 for anything else.
int32_t RequestedHz(const std::string& mhz)
{
    double value = 0;
    if (!LocaleTextToDouble(mhz, value)) return 0;
    return SaturatingCast<int32_t>(std::nearbyint(value * 1e6));
}

} // namespace

bool formProdTest::LinkExecute(const std::string& command)
{
    DdeDstText(command);
    return true;
}

void formProdTest::LinkClose()
{
    ddeTarget.Clear();
    ddeLink.Clear();
    labelTest->setText(QStringLiteral("Link Closed!!!"));
}

// A new text of labelDdeDst: an execute string or the linked item's text.
void formProdTest::DdeDstText(const std::string& text)
{
    labelDdeDst->setText(Latin1(text));
    EngTestLink();
}

void formProdTest::EngTestLink()
{
    const QByteArray latin1 = labelDdeDst->text().toLatin1();
    const std::string text(latin1.constData(), static_cast<size_t>(latin1.size()));
    ddeTarget.Take(text, [this] { DdeConnect(); });
    const EngTestRequest request = ParseEngTest(text);
    if (request.transmit) {
        // The transmit mode: the first entry whose value is the digit, or
        // the first entry.
        const int digit = request.transmitMode >= '0' && request.transmitMode <= '9' ? request.transmitMode - '0' : 0;
        const int index = comboTransmitMode->findData(digit);
        comboTransmitMode->setCurrentIndex(index < 0 ? 0 : index);
    }

    if (request.freq) {
        // The transmitter's state that the string asks for goes out after the
        // frequencies are acknowledged, so the unit keys on the new frequency.
        if (request.transmit) transmitting = true;
        if (request.receive) transmitting = false;
        const int32_t hz = RequestedHz(*request.freq);
        const QString mhz = Latin1(FormatMhz(hz));
        textTxFreq->SetText(mhz);
        textRxFreq->SetText(mhz);
        SendRxFreq(hz);
        SetDdeReply("OK Freq");
    }
    if (request.adjust) SetDdeReply("OK Adjust");
    if (request.transmit) {
        transmitting = true;
        if (!request.freq) SetTransmitState();
        SetDdeReply("OK Tx");
    }
    if (request.receive) {
        transmitting = false;
        if (!request.freq) SetTransmitState();
        SetDdeReply("OK Rx");
    }
    if (ddeLink.LinkMode() != 0) {
        if (request.rssi)
            RequestStatus(true);
        else if (request.status)
            RequestStatus(false);
    }
}

void formProdTest::DdeConnect()
{
    if (ddeLink.LinkMode() != 0 || !ddeTarget.Complete()) return;
    std::string reason;
    if (!ddeTarget.Connect(ddeLink, &reason)) {
        DdeConnectFailed(reason);
        return;
    }
    labelTest->setText(Latin1("App=" + ddeTarget.app + " Topic=" + ddeTarget.topic + " Item=" + ddeTarget.item));
}

void formProdTest::DdeConnectFailed(const std::string& reason)
{
    const std::string application = TextBeforeBar(ddeLink.linkTopic);
    ddeLink.Clear();
    ShowMessage("Unable to Connect to " + application + "!\r\n" + reason);
}

void formProdTest::SetDdeReply(const std::string& reply)
{
    if (ddeLink.LinkMode() == 0) return;
    linkTopic.SetReply(labelDdeSrc, reply);
}

} // namespace zelt
