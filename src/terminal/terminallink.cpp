// The terminal's link with outside programs. As a relay (the "&DDE" box
// unchecked) the window serves its topic: an execute string that names an
// application, topic and item links labelDdeDst to that item; any other
// string, and every new text of the linked item, goes out of the port like a
// typed line. As a sender ("&DDE" checked) the window links to the outside
// program "Sortel", tells it where to link back, and the lines the
// technician sends become the reply item labelDdeSrc instead of going to the
// port.
#include "terminal/formhextext.h"

#include "comm/classcomm.h"
#include "shell/editorcontrols.h"
#include "shell/linetext.h"
#include "shell/waitdoor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace zelt {

namespace {

constexpr const char* kSenderTopic = "Sortel|EngTerminal";
constexpr const char* kReplyItem = "labelDdeSrc";

} // namespace

std::optional<std::string> formHexText::LinkExecute(const std::string& command, int64_t conversation)
{
    return DdeDstText(command, conversation);
}

void formHexText::LinkClose(int64_t conversation)
{
    if (!ddeTarget.EndsWith(ddeLink, conversation)) return;
    ddeTarget.Clear();
    ddeSkipNextChange = false;
    ddeLink.Clear();
    SetDdeDstText("");
    checkDdeEnable->setChecked(false);
}

// Sortel ended the sender's link: the box is unchecked.
void formHexText::DdeLinkEnded()
{
    if (checkDdeEnable->isChecked()) checkDdeEnable->setChecked(false);
}

void formHexText::checkDdeEnable_Click()
{
    if (checkDdeEnable->isChecked()) {
        // The technician's link: no peer's leaving ends it.
        if (ddeLink.LinkMode() == 0 && !ddeLink.Making()) ddeTarget.asker = 0;
        ddeLink.linkTopic = kSenderTopic;
        ddeLink.linkItem = kReplyItem;
        // Both requests wait for Sortel with the event loop running: the
        // link is kept only for the window and the program as they were.
        const WaitDoor door(*this);
        // Sortel not running or refusing: no message, the box stays checked
        // and lines keep going to the port.
        if (!ddeLink.SetLinkMode(1, nullptr, [&door] { return door.Shut(); })) return;
        const std::string whereToLink =
            "App=" + WindowLinkTopic::Service() + " Topic=" + linkTopic.Topic() + " Item=" + kReplyItem;
        // Without its link back nothing would read the replies.
        if (!ddeLink.LinkExecute(whereToLink) || door.Shut()) ddeLink.SetLinkMode(0);
        return;
    }
    ddeLink.Clear();
    SetDdeDstText("");
}

// Text from outside (UTF-8): an execute string or the linked item's new
// text, each handled as a change. What could not go out of the port whole (a
// character without a Latin-1 byte, more than the transmit line takes) is
// refused with the reason, and nothing of it is sent.
std::optional<std::string> formHexText::DdeDstText(const std::string& text, int64_t conversation)
{
    const std::optional<QString> decoded = FromLinkText(text);
    if (!decoded) return "The text is not UTF-8.";
    std::string refusal;
    if (!LineBytes(*decoded, &refusal)) return refusal;
    if (decoded->size() > textTxData->maxLength())
        return "The text has " + std::to_string(decoded->size()) + " characters; the terminal sends at most " +
               std::to_string(textTxData->maxLength()) + " in a line.";
    linkRefusal.reset();
    // A link back the text asks for runs the event loop while it waits.
    const WaitDoor door(*this, &linkTopic, conversation);
    labelDdeDst->setText(*decoded);
    // A line the window or its port refuses (the frame or record it would
    // need is too long, the port is closed, too much waits to be sent) is
    // refused to the peer with that reason; nothing of it went out.
    std::optional<std::string> lineRefusal = DdeDstChange(door, conversation);
    // The window, the peer or the program went meanwhile: nothing went out.
    if (std::optional<std::string> shut = door.Shut()) return shut;
    // A link back that ran out of time: the peer hears why.
    if (linkRefusal) return std::exchange(linkRefusal, std::nullopt);
    return lineRefusal;
}

// The window's own assignment: a change only when the text differs.
void formHexText::SetDdeDstText(const std::string& text)
{
    // The label only ever holds line bytes.
    if (LineBytes(labelDdeDst->text()).value_or(std::string()) == text) return;
    labelDdeDst->setText(Latin1(text));
    DdeDstChange(WaitDoor(*this), 0);
}

std::optional<std::string> formHexText::DdeDstChange(const WaitDoor& door, int64_t asker)
{
    if (checkDdeEnable->isChecked())
        return "DDE is checked: the terminal's lines go to Sortel, and no text from outside is sent.";
    const std::string text = LineBytes(labelDdeDst->text()).value_or(std::string());
    ddeTarget.Take(text, [&] { DdeConnect(door, asker); });
    if (door.Shut()) return std::nullopt; // the caller tells why
    if (ddeSkipNextChange) {
        ddeSkipNextChange = false;
        return std::nullopt;
    }
    textTxData->setText(Latin1(text));
    return SendTxData();
}

void formHexText::DdeConnect(const WaitDoor& door, int64_t asker)
{
    if (ddeLink.LinkMode() != 0 || ddeLink.Making() || !ddeTarget.Complete() || door.Shut()) return;
    ddeTarget.asker = asker;
    // A link that cannot be made is not reported, save to the peer that
    // asked for it when the other program did not answer in time.
    std::string reason;
    const bool made = ddeTarget.Connect(ddeLink, &reason, [&door] { return door.Shut(); });
    // The window, the peer or the program went meanwhile: the caller
    // refuses the text, and nothing of it goes out.
    if (door.Shut()) return;
    if (!made && ddeLink.Late()) linkRefusal = reason;
    ddeSkipNextChange = true;
}

void formHexText::SetDdeReply(const std::string& text)
{
    if (ddeLink.LinkMode() == 0) return;
    linkTopic.SetReply(labelDdeSrc, text);
}

} // namespace zelt
