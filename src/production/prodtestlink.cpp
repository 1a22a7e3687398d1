// The production test window's link with a test-automation program: the
// window serves the topic "EngTest" (its labels are the items; the replies
// are on labelDdeSrc), takes execute strings of words, and links back through
// labelDdeDst to the automation program's item that the words name, whose
// every new text is handled like an execute string.
#include "production/formprodtest.h"

#include "comm/classcomm.h"
#include "core/messageservice.h"
#include "core/numtext.h"
#include "model/rangetables.h"
#include "shell/editorcontrols.h"
#include "shell/waitdoor.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QLabel>

#include <charconv>
#include <cmath>
#include <limits>

namespace zelt {

namespace {

// The words of an execute string, found as whole words.
struct EngTestRequest {
    std::optional<std::string> freq;
    std::optional<std::string> adjust; // the rest of the word after "Adjust"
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
    request.adjust = LinkWordValue(text, "Adjust");
    request.transmit = HasLinkWord(text, "TXON");
    const std::string mode = LinkWordAfter(text, "TXON");
    request.transmitMode = mode.empty() ? '\0' : mode[0];
    request.receive = HasLinkWord(text, "TXOFF");
    request.rssi = HasLinkWord(text, "RSSI");
    request.status = HasLinkWord(text, "AS");
    return request;
}

// MHz in the locale's form to whole hertz: nullopt unless it is a number
// that comes to at least 1 Hz and fits the frequencies the unit is sent.
std::optional<int32_t> RequestedHz(const std::string& mhz)
{
    double value = 0;
    if (!LocaleTextToDouble(mhz, value) || !std::isfinite(value)) return std::nullopt;
    const double hz = std::nearbyint(value * 1e6);
    if (!(hz >= 1) || hz > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(hz);
}

bool IsWholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Why the numbers the words carry are not numbers; nullopt when they are.
// "Adjust" carries an index and a value ("Adjust2=100") when it has an "=".
std::optional<std::string> ValueRefusal(const EngTestRequest& request)
{
    if (request.freq && !RequestedHz(*request.freq))
        return "Freq=" + *request.freq + " is not a frequency: a number of MHz above 0 and at most 2147.483647.";
    if (request.adjust) {
        const size_t equals = request.adjust->find('=');
        if (equals != std::string::npos &&
            (!IsWholeNumber(std::string_view(*request.adjust).substr(0, equals)) ||
             !IsWholeNumber(std::string_view(*request.adjust).substr(equals + 1))))
            return "Adjust" + *request.adjust + " does not give a whole index and a whole value.";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> formProdTest::LinkExecute(const std::string& command, int64_t conversation)
{
    return DdeDstText(command, conversation);
}

void formProdTest::LinkClose(int64_t conversation)
{
    if (!ddeTarget.EndsWith(ddeLink, conversation)) return;
    ddeTarget.Clear();
    ddeLink.Clear();
    labelTest->setText(QStringLiteral("Link Closed!!!"));
}

// A new text of labelDdeDst: an execute string of the peer's conversation, or
// the linked item's text (no conversation). A text whose values are not
// values does nothing at all.
std::optional<std::string> formProdTest::DdeDstText(const std::string& text, int64_t conversation)
{
    if (std::optional<std::string> refusal = ValueRefusal(ParseEngTest(text))) return refusal;
    labelDdeDst->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // A command to the unit that its port refuses (closed, owned by a
    // transfer, too much waiting) is refused to the peer with the port's
    // reason; the port has told the technician.
    const classComm& unitPort = PrimaryPort();
    const uint32_t refusedBefore = unitPort.RefusedSends();
    std::optional<std::string> refusal = EngTestLink(text, conversation);
    if (!refusal && unitPort.RefusedSends() != refusedBefore) return unitPort.LastRefusal();
    return refusal;
}

std::optional<std::string> formProdTest::EngTestLink(const std::string& text, int64_t conversation)
{
    linkRefusal.reset();
    // The link back runs the event loop while it waits: the rest of the
    // string is done only for the window, the peer and the program as they
    // were before it.
    const WaitDoor door(*this, &linkTopic, conversation);
    ddeTarget.Take(text, [&] { DdeConnect(door, conversation); });
    if (std::optional<std::string> shut = door.Shut()) return shut;
    // A link back that failed while its message is up: the peer hears why,
    // and the rest of the string is not done.
    if (linkRefusal) return std::exchange(linkRefusal, std::nullopt);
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
        const int32_t hz = RequestedHz(*request.freq).value_or(0);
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
    return std::nullopt;
}

void formProdTest::DdeConnect(const WaitDoor& door, int64_t asker)
{
    if (ddeLink.LinkMode() != 0 || ddeLink.Making() || !ddeTarget.Complete() || door.Shut()) return;
    // The name is taken first: the names may change while the link waits.
    const std::string application = ddeTarget.app;
    ddeTarget.asker = asker;
    std::string reason;
    const bool made = ddeTarget.Connect(ddeLink, &reason, [&door] { return door.Shut(); });
    // The window, the peer or the program went meanwhile: no message, and
    // the caller refuses the string.
    if (door.Shut()) return;
    if (!made) {
        DdeConnectFailed(application, reason, ddeLink.Late());
        return;
    }
    labelTest->setText(Latin1("App=" + ddeTarget.app + " Topic=" + ddeTarget.topic + " Item=" + ddeTarget.item));
}

void formProdTest::DdeConnectFailed(const std::string& application, const std::string& reason, bool late)
{
    ddeLink.Clear();
    // A link back that ran out of time is refused to the peer that asked
    // for it, as is every failure while the message is up.
    if (late || connectFailedShown) linkRefusal = "Unable to Connect to " + application + "! " + reason;
    // One such message at a time.
    if (connectFailedShown) return;
    // Shown from the event loop, never inside the handling of a peer's
    // request.
    connectFailedShown = true;
    QueueMessage("Unable to Connect to " + application + "!\r\n" + reason, MessageIcon::None, {},
                 [window = QPointer<formProdTest>(this)] {
                     if (window) window->connectFailedShown = false;
                 });
}

void formProdTest::SetDdeReply(const std::string& reply)
{
    if (ddeLink.LinkMode() == 0) return;
    linkTopic.SetReply(labelDdeSrc, reply);
}

} // namespace zelt
